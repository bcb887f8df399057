/*
 * Checks the numeric helpers: rounding half to even with saturation to the integer range,
 * truncation, MulDiv with rounding away from zero, and 32-bit shifts.
 */
#include "platform/core/Numeric.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace clipmint;

TEST(Numeric, RoundHalvesToEvenAndSaturates) {
    struct Case {
        double in;
        int64_t out;
    };
    // Halves go to the even neighbour, NaN gives 0, and infinities or out-of-range values clamp to
    // the int64 limits.
    const Case cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {NAN, 0},
        {INFINITY, std::numeric_limits<int64_t>::max()},
        {-INFINITY, std::numeric_limits<int64_t>::min()},
        {1e300, std::numeric_limits<int64_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.in), c.out) << c.in;
    // The 32-bit variants clamp to the int32 limits instead.
    EXPECT_EQ(Round32(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Round32(-1e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Round32(NAN), 0);
}

TEST(Numeric, TruncDropsFraction) {
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(NAN), 0);
    EXPECT_EQ(Trunc(-INFINITY), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(Trunc32(3e10), std::numeric_limits<int32_t>::max());
}

TEST(Numeric, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        int32_t a, b, c, out;
    };
    // MulDiv keeps the full product, so max × max / max stays max. It rounds 3/2 up to 2, and a
    // zero divisor or a result beyond int32 gives -1.
    const Case cases[] = {
        {1, 1, 2, 1},           {-1, 1, 2, -1},
        {1, -1, 2, -1},         {3, 1, 2, 2},
        {1, 1, 3, 0},           {2, 1, 3, 1},
        {100, 50, 100, 50},     {7, 1, 0, -1},
        {0x7fffffff, 2, 1, -1}, {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.out) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Numeric, Shifts) {
    // -1 taken as 32 unsigned bits and shifted right by 28 leaves 15.
    EXPECT_EQ(ShrLogical(-1, 28), 15);
    EXPECT_EQ(Sar(-16, 2), -4);
    // A shift count of 32 or more on a negative value still gives -1.
    EXPECT_EQ(Sar(-1, 40), -1);
    EXPECT_EQ(Sar(16, 2), 4);
    EXPECT_EQ(Shl(-1, 4), -16);
    EXPECT_EQ(Shr(0x80000000u, 31), 1u);
}
