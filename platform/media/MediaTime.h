#pragma once
// Media times: signed 64-bit counts of microseconds.
#include <cstdint>
#include <limits>
#include <string>

#include "platform/core/CheckedMath.h"

namespace clipmint {

using TMediaTime = int64_t;

// The value of a missing time stamp (FFmpeg's own).
inline constexpr TMediaTime kNoMediaTime = std::numeric_limits<int64_t>::min();
inline constexpr TMediaTime kMicrosecondsPerSecond = 1000000;

// a + b and a - b held to the range of times: never beyond 64 bits, never the missing time.
inline TMediaTime TimeAdd(TMediaTime a, TMediaTime b) {
    const TMediaTime r = SaturatingAdd(a, b);
    return r == kNoMediaTime ? kNoMediaTime + 1 : r;
}
inline TMediaTime TimeSub(TMediaTime a, TMediaTime b) {
    const TMediaTime r = SaturatingSub(a, b);
    return r == kNoMediaTime ? kNoMediaTime + 1 : r;
}

// "hh:mm:ss.mmm": hours not wrapped at 24; each field zero-padded to 2 (milliseconds 3) digits and
// carrying its own minus sign for a negative time (-1.5 s gives "00:00:-01.-500").
std::string FormatMediaTime(TMediaTime t);

} // namespace clipmint
