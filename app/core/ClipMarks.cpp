#include "app/core/ClipMarks.h"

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
    TMediaTime d;
    if (__builtin_sub_overflow(end, start, &d))
        return end > start ? std::numeric_limits<TMediaTime>::max() : 0;
    return d;
}

} // namespace clipmint
