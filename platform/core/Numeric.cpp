/*
 * Converts doubles to integers with a defined result for NaN and out-of-range values, comparing
 * against the limits before any cast. It also computes a rounded a*b/c through a 64-bit
 * intermediate.
 */
#include "platform/core/Numeric.h"

#include <cmath>
#include <limits>

namespace clipmint {

namespace {
// As a double this value is exactly 2^63, so any v at or above it lies outside int64, and a cast
// would be undefined.
constexpr double kInt64Max = 9223372036854775807.0; // rounds to 2^63
template <typename T> T saturate(double v) {
    if (std::isnan(v))
        return 0;
    const double lo = static_cast<double>(std::numeric_limits<T>::min());
    const double hi = static_cast<double>(std::numeric_limits<T>::max());
    // Both limits are compared before the cast, so only in-range values are converted.
    if (v <= lo)
        return std::numeric_limits<T>::min();
    if (v >= hi)
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}
} // namespace

int64_t Round(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= kInt64Max)
        return std::numeric_limits<int64_t>::max();
    if (v <= -kInt64Max)
        return std::numeric_limits<int64_t>::min();
    return saturate<int64_t>(std::nearbyint(v)); // default rounding mode: to nearest, ties to even
}

int64_t Trunc(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= kInt64Max)
        return std::numeric_limits<int64_t>::max();
    if (v <= -kInt64Max)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(v));
}

int32_t Round32(double v) {
    return saturate<int32_t>(std::nearbyint(v));
}
int32_t Trunc32(double v) {
    return saturate<int32_t>(std::trunc(v));
}

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0)
        return -1;
    // The product of two int32 values always fits in int64.
    const int64_t num = static_cast<int64_t>(a) * b;
    int64_t q = num / c;
    const int64_t r = num % c;
    // Halves away from zero: compare twice the remainder with the divisor.
    const int64_t twiceR = r < 0 ? -2 * r : 2 * r;
    const int64_t absC = c < 0 ? -static_cast<int64_t>(c) : c;
    // For example, 5*3/2 gives q=7 and r=1; twice the remainder is 2, which is at least 2, so q
    // becomes 8. With -15/2, q=-7, and the signs differ, so the result is -8.
    if (twiceR >= absC)
        q += ((num < 0) != (c < 0)) ? -1 : 1;
    // For example, INT32_MIN * 1 / -1 is 2^31 and gives -1.
    if (q > std::numeric_limits<int32_t>::max() || q < std::numeric_limits<int32_t>::min())
        return -1;
    return static_cast<int32_t>(q);
}

} // namespace clipmint
