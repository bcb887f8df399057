/*
 * Checks that FitRect scales the source rectangle's shape into the destination, centred with equal
 * margins, and returns the destination as it is when a rectangle is empty.
 */
#include "platform/core/Geometry.h"

#include <gtest/gtest.h>

using namespace clipmint;

TEST(FitRect, KeepsTheSourceRatioCentred) {
    struct Case {
        TRect src, dst, out;
    };
    const Case cases[] = {
        {{0, 0, 16, 9}, {0, 0, 400, 400}, {0, 88, 400, 312}}, // k = Round(87.5) = 88, the even neighbour
        {{0, 0, 4, 3}, {0, 0, 400, 200}, {67, 0, 333, 200}},
        {{0, 0, 800, 400}, {0, 0, 400, 200}, {0, 0, 400, 200}}, // the destination's own shape
        {{5, 5, 105, 105}, {10, 20, 410, 220}, {110, 20, 310, 220}},
        {{0, 0, 640, 360}, {0, 0, 412, 180}, {46, 0, 366, 180}},
    };
    // The margin is rounded once and taken from both sides; for 4:3 in 400×200 the width is
    // 266.67, the margin is 66.67 → 67, and the result is 67..333.
    for (const auto& c : cases) {
        const TRect r = FitRect(c.src, c.dst);
        EXPECT_EQ(r, c.out) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    }
}

// A source with zero or negative width or height, or a destination with no width, gives back the
// destination unchanged.
TEST(FitRect, EmptyRectanglesGiveTheDestination) {
    const TRect d{3, 4, 103, 54};
    EXPECT_EQ(FitRect({0, 0, 0, 0}, d), d);
    EXPECT_EQ(FitRect({0, 0, 10, 0}, d), d);
    EXPECT_EQ(FitRect({0, 0, -5, 10}, d), d);
    EXPECT_EQ(FitRect({0, 0, 16, 9}, {7, 7, 7, 50}), (TRect{7, 7, 7, 50}));
}
