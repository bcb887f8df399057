/*
 * Splits a microsecond time into fields using integer division and remainders, truncating toward
 * zero.
 */
#include "platform/media/MediaTime.h"

#include <cstdio>

namespace clipmint {

std::string FormatMediaTime(TMediaTime t) {
    const long long seconds = t / kMicrosecondsPerSecond;
    const long long hours = seconds / 60 / 60;
    const long long minutes = seconds / 60 % 60;
    const long long secs = seconds % 60;
    // Example: 3723456789 µs gives 3723 s, which formats as "01:02:03.456".
    const long long millis = t % kMicrosecondsPerSecond * 1000 / kMicrosecondsPerSecond;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2lld:%.2lld:%.2lld.%.3lld", hours, minutes, secs, millis);
    return buf;
}

} // namespace clipmint
