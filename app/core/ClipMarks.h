#pragma once
// The clip marks: the start and end of the clip as media times, and how setting one mark moves the
// other so that the start never lies after the end.
#include <limits>

#include "platform/media/MediaTime.h"

namespace clipmint {

// An unset start is the largest time and an unset end the missing time, so that the first mark set
// fixes both ends at the same picture.
inline constexpr TMediaTime kClipStartUnset = std::numeric_limits<TMediaTime>::max();
inline constexpr TMediaTime kClipEndUnset = kNoMediaTime;

inline bool ClipStartSet(TMediaTime start) {
    return start != kClipStartUnset;
}
inline bool ClipEndSet(TMediaTime end) {
    return end != kClipEndUnset;
}
// A clip is marked when both marks are set (setting either one sets both).
inline bool ClipMarked(TMediaTime start, TMediaTime end) {
    return ClipStartSet(start) && ClipEndSet(end);
}

// Sets the start to pts; the end follows when it lies before pts (always so while unset).
// Returns whether the end moved.
bool SetClipStart(TMediaTime& start, TMediaTime& end, TMediaTime pts);
// Sets the end to pts; the start follows when it lies after pts (always so while unset).
// Returns whether the start moved.
bool SetClipEnd(TMediaTime& start, TMediaTime& end, TMediaTime pts);

// end - start for a marked clip, 0 otherwise; never overflows.
TMediaTime ClipLength(TMediaTime start, TMediaTime end);

} // namespace clipmint
