/*
 * Tests the per-frame steps the legacy conversion applies, each on small hand-built bitmaps. One
 * group covers the dark floor and the lift that raises dark pixels to it, the tolerance by
 * quality, and the mask that blacks out pixels unchanged from the previous frame while writing
 * back what the viewer still sees. Another covers scaling and cropping into the target geometry,
 * the preview frame, and colour reduction. The delay clock is driven exactly as the conversion
 * loop drives it, one take behind the decoder, and its values are then clamped into the GIF field.
 * The remaining tests cover the clip frame estimate, the confirmation text, and the track bar
 * range.
 */
#include "legacy/core/LegacyFrame.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace clipmint::legacy {
namespace {

// Builds a one-row, 24-bit bitmap so that a test can list its pixels from left to right.
TImageBitmap Row(const std::vector<TBGR>& pixels) {
    TImageBitmap b;
    b.Allocate(static_cast<int>(pixels.size()), 1, TIEPixelFormat::ie24RGB);
    for (size_t x = 0; x < pixels.size(); ++x)
        b.SetPixel(static_cast<int>(x), 0, pixels[x]);
    return b;
}

// TBGR holds blue first, so this helper takes red, green, blue in reading order and swaps them
// into place.
TBGR Rgb(int r, int g, int b) {
    return TBGR{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
}

TEST(LegacyFrame, DarkFloorsAndTolerances) {
    // The floor drops by 20 per bit from 120 at 2 bits to 20 at 7 bits, then stays at 10 from 8
    // bits up; the 9-bit entry shows it does not fall further.
    const std::vector<std::pair<int, int>> floors = {{2, 120}, {3, 100}, {4, 80}, {5, 60},
                                                     {6, 40},  {7, 20},  {8, 10}, {9, 10}};
    for (auto [bits, floor] : floors)
        EXPECT_EQ(DarkFloorForBits(bits), floor) << bits;
    const std::vector<std::pair<int, int>> tolerances = {{20, 32}, {50, 20}, {70, 12}, {100, 0}};
    for (auto [quality, tolerance] : tolerances)
        EXPECT_EQ(DiffToleranceForQuality(quality), tolerance) << quality;
}

TEST(LegacyFrame, LiftTurnsOnlyPixelsDarkOnEveryChannelToTheFloor) {
    TImageBitmap b = Row({Rgb(119, 119, 119), Rgb(120, 0, 0), Rgb(0, 0, 0), Rgb(200, 10, 10)});
    // The floor at 2 bits is 120.
    LiftDarkPixels(b, DarkFloorForBits(2));
    EXPECT_EQ(b.Pixel(0, 0), Rgb(120, 120, 120));
    // Red equals the floor here rather than being below it, so the pixel is not dark; a pixel
    // counts as dark only if every channel is strictly under the floor.
    EXPECT_EQ(b.Pixel(1, 0), Rgb(120, 0, 0));
    EXPECT_EQ(b.Pixel(2, 0), Rgb(120, 120, 120));
    EXPECT_EQ(b.Pixel(3, 0), Rgb(200, 10, 10));
}

TEST(LegacyFrame, MaskMarksUnchangedPixelsBlackAndKeepsWhatTheViewerSees) {
    // Pixel 0 differs by 12, 12 and 0, which is within a tolerance of 12, so the limit is
    // inclusive. Pixel 1's red differs by 13, so it counts as changed.
    const int floor = 10, tolerance = 12;
    const TImageBitmap previous = Row({Rgb(100, 100, 100), Rgb(100, 100, 100), Rgb(100, 100, 100)});
    // unchanged within the tolerance, changed, dark (lifted, then changed), and a column only current has
    TImageBitmap current = Row({Rgb(112, 88, 100), Rgb(113, 100, 100), Rgb(5, 5, 5), Rgb(3, 3, 3)});
    TImageBitmap out;
    MaskUnchangedPixels(previous, current, out, tolerance, floor);
    ASSERT_EQ(out.Width(), 4);
    EXPECT_EQ(out.Pixel(0, 0), Rgb(0, 0, 0));
    // A masked pixel is also reset in current to the previous value, so the next frame is compared
    // against what the viewer still shows.
    EXPECT_EQ(current.Pixel(0, 0), Rgb(100, 100, 100));
    EXPECT_EQ(out.Pixel(1, 0), Rgb(113, 100, 100));
    EXPECT_EQ(current.Pixel(1, 0), Rgb(113, 100, 100));
    // 5,5,5 is under the floor of 10, so it is lifted to 10. It is then 90 away from 100, so the
    // lifted value stays in both bitmaps.
    EXPECT_EQ(out.Pixel(2, 0), Rgb(10, 10, 10));
    EXPECT_EQ(current.Pixel(2, 0), Rgb(10, 10, 10));
    // The output takes current's width of 4 even though previous has only 3 columns.
    EXPECT_EQ(out.Pixel(3, 0), Rgb(3, 3, 3)); // outside the common area: no lift, no mask
}

// Rows that did not change at all are masked whole; that must give what the per-pixel rule gives,
// also where such a row holds dark pixels that the lift moves beyond the tolerance, with a tolerance
// that masks nothing, and for 32-bit frames.
TEST(LegacyFrame, UnchangedRowsAreMaskedAsThePixelRuleSays) {
    // Serves as the reference rule: each pixel is first lifted if dark, and only then compared
    // with previous, in that order.
    const auto pixelRule = [](const TImageBitmap& previous, TImageBitmap& current, TImageBitmap& out,
                              int tolerance, int floor) {
        out = current;
        const TBGR lifted = Rgb(floor, floor, floor);
        for (int y = 0; y < current.Height(); ++y)
            for (int x = 0; x < current.Width(); ++x) {
                if (IsDarkPixel(floor, current.Pixel(x, y))) {
                    current.SetPixel(x, y, lifted);
                    out.SetPixel(x, y, lifted);
                }
                if (IsWithinTolerance(current.Pixel(x, y), previous.Pixel(x, y), tolerance)) {
                    out.SetPixel(x, y, TBGR{});
                    current.SetPixel(x, y, previous.Pixel(x, y));
                }
            }
    };
    TImageBitmap previous;
    previous.Allocate(17, 6, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 17; ++x)
            previous.SetPixel(x, y, Rgb(40 + 11 * x, 200 - 20 * y, 3 * x * y));
    // Previous keeps 3,4,5 unlifted. With floor 10, the lifted 10,10,10 differs by at most 7 and
    // is masked at tolerance 12. With floor 120, it differs by over 100 and is kept.
    previous.SetPixel(5, 2, Rgb(3, 4, 5)); // dark, in a row that stays the same
    TImageBitmap changed = previous;
    // Only pixels (1,1), (3,3) and (5,5) change, plus (8,4) below, so rows 0 and 2 stay wholly
    // equal to previous. Row 2 holds the dark pixel.
    for (int y : {1, 3, 5})
        changed.SetPixel(y, y, Rgb(250, 1, 1));
    changed.SetPixel(8, 4, Rgb(2, 2, 2)); // a dark pixel that appears
    // A tolerance of -1 masks nothing, since even a difference of 0 exceeds it.
    for (const int tolerance : {12, 0, -1})
        for (const int floor : {10, 120})
            for (const TIEPixelFormat format : {TIEPixelFormat::ie24RGB, TIEPixelFormat::ie32RGB}) {
                SCOPED_TRACE("tolerance " + std::to_string(tolerance) + " floor " + std::to_string(floor) +
                             (format == TIEPixelFormat::ie32RGB ? " 32-bit" : " 24-bit"));
                TImageBitmap current = changed, expectedCurrent = changed, out, expectedOut;
                // Only current is converted, so the 32-bit runs also compare a 32-bit current
                // against the 24-bit previous.
                current.ConvertTo(format);
                expectedCurrent.ConvertTo(format);
                MaskUnchangedPixels(previous, current, out, tolerance, floor);
                pixelRule(previous, expectedCurrent, expectedOut, tolerance, floor);
                for (int y = 0; y < 6; ++y)
                    for (int x = 0; x < 17; ++x) {
                        ASSERT_EQ(out.Pixel(x, y), expectedOut.Pixel(x, y)) << x << "," << y;
                        ASSERT_EQ(current.Pixel(x, y), expectedCurrent.Pixel(x, y)) << x << "," << y;
                    }
            }
}

TEST(LegacyFrame, CropWindowBeyondTheScaledPictureIsBlack) {
    TImageBitmap source;
    source.Allocate(8, 6, TIEPixelFormat::ie24RGB);
    source.FillArea(0, 0, 7, 5, Rgb(200, 150, 100));
    TImageBitmap frame;
    // At 50 % the 8 x 6 source scales to 4 x 3. With the window 2 across and 1 down, frame pixel
    // (1,1) lands on scaled (3,2) inside the picture, (2,0) lands on column 4 past its right edge,
    // and (0,3) lands on row 4 below it.
    ScaleCropFrame(source, frame, TLegacyGeometry{false, 50, 4, 4, 2, 1});
    ASSERT_EQ(frame.Width(), 4);
    ASSERT_EQ(frame.Height(), 4);
    EXPECT_EQ(frame.PixelFormat(), TIEPixelFormat::ie24RGB);
    EXPECT_EQ(frame.Pixel(1, 1), Rgb(200, 150, 100)); // scaled picture is 4 x 3
    EXPECT_EQ(frame.Pixel(2, 0), Rgb(0, 0, 0));       // right of it
    EXPECT_EQ(frame.Pixel(0, 3), Rgb(0, 0, 0));       // below it

    // When stretching, the frame takes the window's 5 x 3 size, and the picture covers it right to
    // its far corner.
    ScaleCropFrame(source, frame, TLegacyGeometry{true, 50, 5, 3, 2, 1});
    EXPECT_EQ(frame.Width(), 5);
    EXPECT_EQ(frame.Height(), 3);
    EXPECT_EQ(frame.Pixel(4, 2), Rgb(200, 150, 100));
}

TEST(LegacyFrame, EmptyPictureStaysEmptyStretchedAndBlackCropped) {
    const TImageBitmap empty;
    TImageBitmap frame;
    // An empty source gives an empty frame when stretched, but a black frame of the window size
    // when cropped.
    ScaleCropFrame(empty, frame, TLegacyGeometry{true, 100, 6, 4, 0, 0});
    EXPECT_TRUE(frame.IsEmpty());
    ScaleCropFrame(empty, frame, TLegacyGeometry{false, 100, 6, 4, 0, 0});
    ASSERT_EQ(frame.Width(), 6);
    ASSERT_EQ(frame.Height(), 4);
    EXPECT_EQ(frame.Pixel(5, 3), Rgb(0, 0, 0));
}

TEST(LegacyFrame, PreviewBlendsOnlyWhatTheConversionBlends) {
    TImageBitmap picture;
    picture.Allocate(8, 8, TIEPixelFormat::ie24RGB);
    picture.FillArea(0, 0, 7, 7, Rgb(200, 200, 200));
    TImageBitmap mark; // the 1 x 1 picture that stands for "no watermark"
    mark.Allocate(1, 1, TIEPixelFormat::ie24RGB);
    mark.SetPixel(0, 0, Rgb(10, 250, 10));
    TImageBitmap with, without;
    const TLegacyGeometry g{true, 100, 8, 8, 0, 0};
    // A 1 x 1 mark is drawn nowhere, so the preview must match the preview made with no mark at
    // all.
    BuildPreviewFrame(picture, with, g, &mark, 2, 2, 8);
    BuildPreviewFrame(picture, without, g, nullptr, 0, 0, 8);
    EXPECT_EQ(with.Pixel(2, 2), without.Pixel(2, 2));
}

TEST(LegacyFrame, ReductionKeepsTrueColourWithAtMostTheColourCount) {
    TImageBitmap b;
    b.Allocate(32, 8, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            b.SetPixel(x, y, Rgb(x * 8, y * 30, 255 - x * 8));
    // A 32 x 8 gradient holds many colours, so after reducing to 4 at least 2 distinct colours
    // must remain and at most 4.
    ReduceColorCount(b, 4);
    EXPECT_EQ(b.PixelFormat(), TIEPixelFormat::ie24RGB);
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) {
            const TBGR c = b.Pixel(x, y);
            colours.insert({c.r, c.g, c.b});
        }
    EXPECT_LE(colours.size(), 4u);
    EXPECT_GE(colours.size(), 2u);
}

// The delays of a collection of `decoded` pictures taking every `step`-th: the clock driven the way
// the conversion loop drives it (one take behind the decoder, the last frame added after the loop).
std::vector<int64_t> Delays(double fps, int speedPercent, int step, int decoded) {
    // The clock takes the length of one picture and a speed factor of 100 / percent, so 200 %
    // gives 0.5.
    TLegacyDelayClock clock(1.0 / fps, 100.0 / speedPercent);
    std::vector<int64_t> delays;
    // Starting at -1 makes the first take number 0, so no delay is read until a second take
    // exists. Each delay read belongs to the take before it.
    int takes = -1;
    for (int d = 1; d <= decoded; ++d) {
        const bool take = (d - 1) % step == 0;
        if (take)
            ++takes;
        clock.FrameDecoded();
        if (take && takes >= 1)
            delays.push_back(clock.TakeDelay());
    }
    // The last take's delay is added only after the loop, as the conversion does.
    delays.push_back(clock.FinalDelay());
    return delays;
}

TEST(LegacyFrame, DelaysCarryTheRoundingRemainder) {
    EXPECT_EQ(Delays(25, 100, 1, 6), (std::vector<int64_t>{4, 4, 4, 4, 4, 4}));
    // At 30 fps one picture lasts 3.33 cs. The running totals 3.33, 6.67 and 10.0 round to 3, 7
    // and 10, which gives the steps 3, 4, 3, and the pattern repeats.
    EXPECT_EQ(Delays(30, 100, 1, 10), (std::vector<int64_t>{3, 4, 3, 3, 4, 3, 3, 4, 3, 3}));
    // Nine pictures with step 2 give 5 takes, each spanning 2 pictures of 4 cs at half time: 4 cs
    // each. The final one covers a single picture: 2 cs.
    EXPECT_EQ(Delays(25, 200, 2, 9), (std::vector<int64_t>{4, 4, 4, 4, 2}));
    EXPECT_EQ(Delays(25, 100, 1, 1), (std::vector<int64_t>{4})); // one take: its turn plus one duration
}

TEST(LegacyFrame, StoredDelaysStayInTheFieldAndMarkTheHeldLastFrame) {
    // Delays are kept within 1 to 65535. -1 appears only when the second argument is true and the
    // third false, and otherwise the delay stands.
    EXPECT_EQ(StoredGifDelay(0, false, true), 1);
    EXPECT_EQ(StoredGifDelay(-7, false, false), 1);
    EXPECT_EQ(StoredGifDelay(70000, false, true), 65535);
    EXPECT_EQ(StoredGifDelay(4, true, false), -1);
    EXPECT_EQ(StoredGifDelay(4, true, true), 4);
    EXPECT_EQ(StoredGifDelay(4, false, false), 4);
}

TEST(LegacyFrame, ClipFrameEstimateCountsWholeSeconds) {
    // Only whole seconds count: 999999 µs is 0 seconds, giving 0 frames plus 1. 10.5 s counts as
    // 10 s, which is 250 frames plus 1. With step 2 it is 125 plus 1.
    EXPECT_EQ(EstimateClipFrames(0, 999999, 0.04, 1), 1);
    EXPECT_EQ(EstimateClipFrames(0, 10'500'000, 0.04, 1), 251);
    EXPECT_EQ(EstimateClipFrames(0, 10'000'000, 0.04, 2), 126);
    // unset marks: the largest start and the smallest end
    EXPECT_EQ(
        EstimateClipFrames(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(), 0.04, 1),
        1);
    EXPECT_EQ(FrameCountQuestion("More than 1% frames, do you really want to continue?", 120),
              "More than 120 frames, do you really want to continue?");
    // "1%" is replaced by the count and "2%" by a CR LF line break.
    EXPECT_EQ(FrameCountQuestion("1% frames.2%Go on?", 7), "7 frames.\r\nGo on?");
}

TEST(LegacyFrame, PictureCountAndTrackRange) {
    EXPECT_EQ(EstimatePictureCount(false, true, 25, 1, 10'000'000, 10'000'000, 0), 250);
    // 30000/1001 over 4 s is 119.88 pictures, which comes out as 120. Without a rate, the next
    // call counts 10 a second, giving 30 for 3 s. An end of -1 falls back to the last argument.
    EXPECT_EQ(EstimatePictureCount(false, true, 30000, 1001, 0, 4'000'000, 0), 120);
    EXPECT_EQ(EstimatePictureCount(true, false, 0, 0, 0, 3'000'000, 0), 30);
    EXPECT_EQ(EstimatePictureCount(false, true, 25, 1, 0, -1, 77), 77);

    // Position 50 of the old range of 100 keeps its share of the new range: 125 of 250.
    const TTrackRange r = UpdatedTrackRange(250, 100, 50);
    EXPECT_EQ(r.Max, 250);
    EXPECT_EQ(r.PageSize, 12);
    EXPECT_EQ(r.Position, 125);
    // A new maximum of 0 keeps the old range of 100, and a very large one is capped at
    // kMaxTrackRange.
    EXPECT_EQ(UpdatedTrackRange(40000, 100, 0).Max, kMaxTrackRange);
    EXPECT_EQ(UpdatedTrackRange(0, 100, 10).Max, 100);
    EXPECT_EQ(UpdatedTrackRange(8, 100, 0).PageSize, 2);
    EXPECT_EQ(UpdatedTrackRange(50, 100, 0).PageSize, 5);
}

} // namespace
} // namespace clipmint::legacy

namespace clipmint::legacy {
namespace {

// The preview is checked at the two ends of the depth range, 2 and 8 bits.
TEST(LegacyPreviewFrame, ReducedWithoutDiffusionAndLiftedAtEveryDepth) {
    TImageBitmap picture;
    picture.Allocate(16, 4, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            picture.SetPixel(x, y, TBGR{uint8_t(x * 16), uint8_t(y * 60), uint8_t(x * 8)});
    const TLegacyGeometry g{false, 100, 16, 4, 0, 0};
    for (int bits : {2, 8}) {
        SCOPED_TRACE(bits);
        TImageBitmap frame;
        BuildPreviewFrame(picture, frame, g, nullptr, 0, 0, bits);
        ASSERT_EQ(frame.Width(), 16);
        ASSERT_EQ(frame.PixelFormat(), TIEPixelFormat::ie24RGB);
        std::set<std::tuple<int, int, int>> colours;
        const int floor = DarkFloorForBits(bits);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                const TBGR c = frame.Pixel(x, y);
                colours.insert({c.r, c.g, c.b});
                // After the lift, no pixel of the preview may be dark against its depth's floor.
                EXPECT_FALSE(IsDarkPixel(floor, c)) << x << "," << y;
            }
        // The preview may hold at most 2^bits colours, which is 4 at 2 bits and 256 at 8.
        EXPECT_LE(colours.size(), size_t(1) << bits);
    }
}

} // namespace
} // namespace clipmint::legacy
