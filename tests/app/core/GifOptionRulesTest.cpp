// The GIF size rules, the clip marks and the track-bar arithmetic, without a window.
#include <gtest/gtest.h>

#include <limits>

#include "app/core/ClipMarks.h"
#include "app/core/GifOptionRules.h"
#include "app/core/VideoNavigation.h"

using namespace clipmint;

namespace {

// One scale check: the typed percentage and the video size go in, and the scale the rules settle
// on, the scaled width (wantG) and the scaled height (wantH) are expected back.
struct ScaleCase {
    const char* what;
    int scale, videoW, videoH;
    int wantScale, wantG, wantH;
};

// Each side is the video side times the scale, rounded down: 1920 × 20 % gives 384. In the
// too-small case 1 % is raised to 2 %, so 640 × 0.02 = 12.8 gives 12 and 360 × 0.02 = 7.2 gives 7.
// In the too-large cases 199 % gives 32768 × 1.99 = 65208.32, kept as 65208.
const ScaleCase kScaleCases[] = {
    {"full HD at 20 %", 20, 1920, 1080, 20, 384, 216},
    {"too small: raised once, a side may stay below 10", 1, 640, 360, 2, 12, 7},
    {"tall video: the larger of the two raises", 5, 100, 2000, 10, 10, 200},
    {"blank field reads 0", 0, 640, 360, 2, 12, 7},
    {"one pixel wide: the raise stops at the field's 500 %", 20, 1, 100, 500, 5, 500},
    {"too large for a GIF: lowered until both sides fit", 500, 32768, 100, 199, 65208, 199},
    {"too large and too thin: the GIF limit wins", 20, 1, 32768, 199, 1, 65208},
    {"typed beyond the field's maximum: the maximum at once", 600, 100, 100, 500, 500, 500},
    {"typed far beyond: field, sizes and limit agree", 9999, 1280, 720, 500, 6400, 3600},
};

} // namespace

TEST(GifOptionRules, ScaledSizeAndItsLimits) {
    for (const auto& c : kScaleCases) {
        // The 1 and 500 are the field's minimum and maximum percentage. ScaleChanged must be set
        // exactly when the rules replaced the typed value, and neither side may pass kMaxGifSide.
        const TGifSizeLimits r = ComputeGifSizeLimits(c.scale, c.videoW, c.videoH, 1, 500);
        EXPECT_EQ(r.Scale, c.wantScale) << c.what;
        EXPECT_EQ(r.ScaleChanged, c.wantScale != c.scale) << c.what;
        EXPECT_EQ(r.ScaledWidth, c.wantG) << c.what;
        EXPECT_EQ(r.ScaledHeight, c.wantH) << c.what;
        EXPECT_LE(r.ScaledWidth, kMaxGifSide) << c.what;
        EXPECT_LE(r.ScaledHeight, kMaxGifSide) << c.what;
    }
}

// Windows are {width, height, x offset, y offset}, fitted into a 384 × 216 scaled picture. A crop
// keeps its size and moves its offset back so it ends at the edge (100 + 300 = 400 > 384, so the
// offset becomes 84); its size is cut only when the size alone exceeds the side. A stretch drops
// both offsets.
TEST(GifOptionRules, WindowKeptInsideTheScaledPicture) {
    struct Case {
        const char* what;
        bool custom, stretch;
        TGifWindow in, want;
    };
    const Case cases[] = {
        {"not custom: the whole picture", false, false, {100, 50, 7, 9}, {384, 216, 0, 0}},
        {"crop: moved left to end at g", true, false, {300, 100, 100, 0}, {300, 100, 84, 0}},
        {"crop: wider than g becomes g at 0", true, false, {400, 100, 10, 0}, {384, 100, 0, 0}},
        {"crop: exactly g wide at offset 0 stays", true, false, {384, 216, 0, 0}, {384, 216, 0, 0}},
        {"crop: vertical the same way", true, false, {100, 200, 0, 50}, {100, 200, 0, 16}},
        {"crop: taller than h", true, false, {100, 300, 0, 5}, {100, 216, 0, 0}},
        {"stretch: offsets 0, smaller size kept", true, true, {200, 100, 30, 40}, {200, 100, 0, 0}},
        {"stretch: larger size cut to g x h", true, true, {500, 300, 0, 0}, {384, 216, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitGifWindow(c.in, c.custom, c.stretch, 384, 216), c.want) << c.what;
}

TEST(GifOptionRules, EnabledControlsAndColourChoices) {
    struct Case {
        bool custom, stretch;
        bool size, stretchBox, offsets;
    };
    for (const auto& c : {Case{false, false, false, false, false}, Case{false, true, false, false, false},
                          Case{true, true, true, true, false}, Case{true, false, true, true, true}}) {
        // The size fields and the stretch box follow the custom choice alone, while the offsets
        // are enabled only for a custom size that is not stretched.
        const TGifSizeEnables e = GifSizeEnables(c.custom, c.stretch);
        EXPECT_EQ(e.Size, c.size);
        EXPECT_EQ(e.Stretch, c.stretchBox);
        EXPECT_EQ(e.Offsets, c.offsets);
    }
    const int colours[] = {4, 8, 16, 32, 64, 128, 256};
    // List items 0 to 6 give 4 up to 256 colours, doubling at each step.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(ColorCountOfItem(i), colours[i]);
}

// The Set functions return true only when they had to move the other mark. On an unset pair the
// first mark of either kind puts both ends on one time, and later marks never leave the start
// after the end.
TEST(ClipMarks, FirstMarkFixesBothEndsLaterMarksKeepTheOrder) {
    TMediaTime start = kClipStartUnset, end = kClipEndUnset;
    EXPECT_FALSE(ClipMarked(start, end));
    EXPECT_EQ(ClipLength(start, end), 0);
    // Set End first: the start moves to the same picture.
    EXPECT_TRUE(SetClipEnd(start, end, 2000000));
    EXPECT_EQ(start, 2000000);
    EXPECT_EQ(end, 2000000);
    EXPECT_TRUE(ClipMarked(start, end));
    EXPECT_EQ(ClipLength(start, end), 0);
    // A start before the end moves only the start.
    EXPECT_FALSE(SetClipStart(start, end, 500000));
    EXPECT_EQ(ClipLength(start, end), 1500000);
    // A start after the end pulls the end along: length 0.
    EXPECT_TRUE(SetClipStart(start, end, 3000000));
    EXPECT_EQ(end, 3000000);
    // An end before the start pulls the start along.
    EXPECT_TRUE(SetClipEnd(start, end, 1000000));
    EXPECT_EQ(start, 1000000);
    // A mark equal to the other does not move it.
    EXPECT_FALSE(SetClipStart(start, end, 1000000));
    // Set Start first on an unset clip: the end follows.
    TMediaTime s2 = kClipStartUnset, e2 = kClipEndUnset;
    EXPECT_TRUE(SetClipStart(s2, e2, 0));
    EXPECT_EQ(e2, 0);
}

// TrackPositionOfTime clamps to 0…500, gives 0 for a zero or negative duration and rounds down, so
// 1999999 of 2000000 is 499 and half of the odd maximum is 249. It must not overflow at the type's
// maximum.
TEST(TrackBarArithmetic, PositionsAndTimesForAnyDuration) {
    constexpr TMediaTime kMax = std::numeric_limits<TMediaTime>::max();
    struct Case {
        TMediaTime time, duration;
        int32_t position;
    };
    for (const auto& c : {Case{0, 2000000, 0}, Case{1000000, 2000000, 250}, Case{1999999, 2000000, 499},
                          Case{2000000, 2000000, 500}, Case{5000000, 2000000, 500}, Case{-40000, 2000000, 0},
                          Case{kMax / 2, kMax, 249}, Case{kMax - 1, kMax, 499}, Case{kMax, 1, 500},
                          Case{1000, 0, 0}, Case{1000, -5, 0}})
        EXPECT_EQ(TrackPositionOfTime(c.time, c.duration, 500), c.position) << c.time << " of " << c.duration;
    EXPECT_EQ(TimeOfTrackPosition(250, 500, 2000000), 1000000);
    // The expected value splits the maximum by 500 into quotient and remainder, since multiplying
    // it by 499 directly would overflow.
    EXPECT_EQ(TimeOfTrackPosition(499, 500, kMax), kMax / 500 * 499 + (kMax % 500) * 499 / 500);
    EXPECT_EQ(TimeOfTrackPosition(500, 500, kMax), kMax);
    EXPECT_EQ(TimeOfTrackPosition(10, 0, 2000000), 0);
    // Estimated pictures of an accurate seek: whole seconds only, halves to even.
    EXPECT_EQ(SeekProgressTotal(10900000, 0, 40.0), 250);
    EXPECT_EQ(SeekProgressTotal(900000, 0, 40.0), 0);
    EXPECT_EQ(SeekProgressTotal(1000000, 0, 80.0), 12); // 12.5
    EXPECT_EQ(SeekProgressTotal(3000000, 0, 400.0), 8); // 7.5
    EXPECT_EQ(SeekProgressTotal(kMax, -kMax, 40.0), SeekProgressTotal(kMax, 0, 40.0)) << "no overflow";
}
