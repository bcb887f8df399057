#pragma once
// Number conversions and integer helpers with the semantics the original program relied on:
// rounding halves to even, truncation, Windows-style MulDiv and logical/arithmetic shifts, all with a
// defined result for NaN, infinities and out-of-range values (a plain C++ cast would be undefined).
#include <cstdint>

namespace clipmint {

// Nearest integer, halves to even. NaN gives 0; values beyond the int64 range saturate.
int64_t Round(double v);
// Drops the fraction (toward zero). NaN gives 0; values beyond the int64 range saturate.
int64_t Trunc(double v);
// Round / Trunc clamped to the int32 range (NaN gives 0).
int32_t Round32(double v);
int32_t Trunc32(double v);

// a * b / c with a 64-bit intermediate, rounding halves away from zero; -1 when c is 0, as on Windows.
// A result outside the int32 range is -1 as well.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Logical shift right (zero fill) on the value's bit pattern.
constexpr uint32_t Shr(uint32_t v, unsigned n) {
    return n >= 32 ? 0u : v >> n;
}
constexpr int32_t ShrLogical(int32_t v, unsigned n) {
    return static_cast<int32_t>(Shr(static_cast<uint32_t>(v), n));
}
// Arithmetic shift right (sign fill), spelt out where a signed shift is meant.
constexpr int32_t Sar(int32_t v, unsigned n) {
    if (n >= 31)
        return v < 0 ? -1 : 0;
    return v < 0 ? ~static_cast<int32_t>(~static_cast<uint32_t>(v) >> n)
                 : static_cast<int32_t>(static_cast<uint32_t>(v) >> n);
}
// Shift left on the bit pattern (no undefined behaviour for negative values).
constexpr int32_t Shl(int32_t v, unsigned n) {
    return n >= 32 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(v) << n);
}

} // namespace clipmint
