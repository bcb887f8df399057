#include "app/core/ClipMarks.h"

#include "platform/core/CheckedMath.h"

namespace clipmint {

bool SetClipStart(TMediaTime& start, TMediaTime& end, TMediaTime pts) {
    const bool endMoves = end < pts;
    if (endMoves)
        end = pts;
    start = pts;
    return endMoves;
}

bool SetClipEnd(TMediaTime& start, TMediaTime& end, TMediaTime pts) {
    const bool startMoves = pts < start;
    if (startMoves)
        start = pts;
    end = pts;
    return startMoves;
}

TMediaTime ClipLength(TMediaTime start, TMediaTime end) {
    if (!ClipMarked(start, end))
        return 0;
    // A difference beyond the 64-bit range in either direction is held to it; below it means no clip.
    const TMediaTime d = SaturatingSub(end, start);
    return d == std::numeric_limits<TMediaTime>::min() ? 0 : d;
}

} // namespace clipmint
