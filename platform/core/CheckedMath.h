#pragma once
// Checked size arithmetic for everything sized from outside input: divide before you multiply.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace clipmint {

// a * b, or nothing when it overflows T.
template <typename T> constexpr std::optional<T> CheckedMul(T a, T b) {
    T r{};
    if (__builtin_mul_overflow(a, b, &r))
        return std::nullopt;
    return r;
}
// a + b, or nothing when it overflows T.
template <typename T> constexpr std::optional<T> CheckedAdd(T a, T b) {
    T r{};
    if (__builtin_add_overflow(a, b, &r))
        return std::nullopt;
    return r;
}
// a + b and a - b held to the range of T instead of overflowing (times, counts of microseconds).
template <typename T> constexpr T SaturatingAdd(T a, T b) {
    T r{};
    if (!__builtin_add_overflow(a, b, &r))
        return r;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}
template <typename T> constexpr T SaturatingSub(T a, T b) {
    T r{};
    if (!__builtin_sub_overflow(a, b, &r))
        return r;
    return b < 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

// True when width * height * bytesPerPixel stays within limit (all non-negative).
constexpr bool FitsWithin(uint64_t width, uint64_t height, uint64_t bytesPerPixel, uint64_t limit) {
    if (width == 0 || height == 0 || bytesPerPixel == 0)
        return true;
    if (width > limit / height)
        return false;
    const uint64_t pixels = width * height;
    return pixels <= limit / bytesPerPixel;
}

} // namespace clipmint
