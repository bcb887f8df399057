/*
 * Tests the box-split quantizer. CreateBoxSplit reduces a picture to at most N boxes of colour
 * cells (each channel shifted right by 3, so 0 to 31) and writes one palette entry per box into
 * the caller's 256-entry table; BoxSplitIndex maps a colour back to a box. Each test fills the
 * table with a sentinel first, so any write past boxCount shows. The boxes are checked against the
 * pixels themselves: each pixel's cell lies in exactly one box, every box is occupied, and each
 * entry is the box's rounded mean cell times 8.
 */
#include "gifcodec/BoxSplitQuantizer.h"

#include "platform/core/Numeric.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace clipmint;
using testsupport::MakePicture;
using testsupport::Picture;

namespace {

// No channel is a multiple of 8, so no entry the quantizer writes (a rounded cell times 8) can
// equal it.
const TBGR kSentinel{1, 2, 3};

// Takes cell indices, not 0 to 255 values; a box holds the cells from lower up to, but not
// including, upper in each channel.
bool BoxHolds(const TColorBox& box, int r, int g, int b) {
    return r >= box.lower[bcRed] && r < box.upper[bcRed] && g >= box.lower[bcGreen] &&
           g < box.upper[bcGreen] && b >= box.lower[bcBlue] && b < box.upper[bcBlue];
}

// Builds one 24-bit row with one pixel per colour, in the given order, so each test can state its
// pixels exactly.
TImageBitmap FromColors(const std::vector<TBGR>& colors) {
    TImageBitmap bmp;
    bmp.Allocate(static_cast<int>(colors.size()), 1, TIEPixelFormat::ie24RGB);
    for (size_t i = 0; i < colors.size(); ++i)
        bmp.SetPixel(static_cast<int>(i), 0, colors[i]);
    return bmp;
}

} // namespace

// The invariants, checked from the pixels themselves on varied pictures and colour counts.
TEST(BoxSplitQuantizer, BoxesMatchThePixelsTheyHold) {
    for (Picture kind :
         {Picture::PhotoLike, Picture::FlatAreas, Picture::FewColors, Picture::Grey, Picture::Saturated})
        for (int n : {1, 2, 4, 16, 64, 200, 256}) {
            // Names the picture kind and N in any failure, since one test body runs 35
            // combinations.
            SCOPED_TRACE(testsupport::PictureName(kind) + " N=" + std::to_string(n));
            const TImageBitmap img = MakePicture(kind, 61, 47, static_cast<uint32_t>(n));
            std::array<TBGR, 256> pal;
            pal.fill(kSentinel);
            const auto q = CreateBoxSplit(img, pal.data(), n);
            // The box count must lie in 1..N, and entries from boxCount to 255 must still hold the
            // sentinel.
            ASSERT_GE(q->boxCount, 1);
            ASSERT_LE(q->boxCount, n);
            for (size_t i = static_cast<size_t>(q->boxCount); i < 256; ++i)
                ASSERT_EQ(pal[i], kSentinel);

            // Which box holds each pixel's cell: exactly one, and the lookup names it.
            std::vector<std::array<double, 3>> sums(static_cast<size_t>(q->boxCount), {0, 0, 0});
            // Sums are kept in cell units, so the expected entry below is the rounded mean cell
            // times 8, not a mean of the 0 to 255 values.
            std::vector<int64_t> counts(static_cast<size_t>(q->boxCount), 0);
            for (int y = 0; y < img.Height(); ++y)
                for (int x = 0; x < img.Width(); ++x) {
                    const TBGR c = img.Pixel(x, y);
                    const int r = c.r >> 3, g = c.g >> 3, b = c.b >> 3;
                    int holder = -1;
                    for (int k = 0; k < q->boxCount; ++k)
                        if (BoxHolds(q->boxes[static_cast<size_t>(k)], r, g, b)) {
                            ASSERT_EQ(holder, -1) << "boxes overlap";
                            holder = k;
                        }
                    ASSERT_GE(holder, 0) << "a pixel outside every box";
                    // The lookup must name the same box that the scan over all boxes found.
                    ASSERT_EQ(BoxSplitIndex(*q, c), holder);
                    sums[static_cast<size_t>(holder)][0] += r;
                    sums[static_cast<size_t>(holder)][1] += g;
                    sums[static_cast<size_t>(holder)][2] += b;
                    ++counts[static_cast<size_t>(holder)];
                }
            for (int k = 0; k < q->boxCount; ++k) {
                const auto& s = sums[static_cast<size_t>(k)];
                const double cnt = static_cast<double>(counts[static_cast<size_t>(k)]);
                // Fails if any box holds no pixel.
                ASSERT_GT(cnt, 0);
                const TBGR e = pal[static_cast<size_t>(k)];
                EXPECT_EQ(e.r, Round(s[0] / cnt) * 8);
                EXPECT_EQ(e.g, Round(s[1] / cnt) * 8);
                EXPECT_EQ(e.b, Round(s[2] / cnt) * 8);
            }
        }
}

TEST(BoxSplitQuantizer, OneBoxWhenNIsOneOrAllPixelsShareACell) {
    // Per channel the cells are 0, 0 (7 shifted right by 3 is 0), 31 and 31; with N=1 all four
    // pixels share one box whose mean cell is 62/4 = 15.5.
    const TImageBitmap img = FromColors({{0, 0, 0}, {7, 7, 7}, {255, 255, 255}, {255, 255, 255}});
    std::array<TBGR, 256> pal;
    pal.fill(kSentinel);
    auto q = CreateBoxSplit(img, pal.data(), 1);
    EXPECT_EQ(q->boxCount, 1);
    EXPECT_EQ(pal[0], (TBGR{128, 128, 128})); // mean bin 15.5 rounds to 16
    EXPECT_EQ(pal[1], kSentinel);
    for (TBGR c : {TBGR{0, 0, 0}, TBGR{255, 0, 99}, TBGR{255, 255, 255}})
        EXPECT_EQ(BoxSplitIndex(*q, c), 0);

    // Every channel of these colours lies in 16 to 23, which is cell 2, so only one cell is
    // occupied and only one box is made even with 64 allowed; its entry is 2*8 = 16.
    const TImageBitmap oneCell = FromColors({{16, 17, 18}, {17, 18, 19}, {23, 23, 23}});
    q = CreateBoxSplit(oneCell, pal.data(), 64);
    EXPECT_EQ(q->boxCount, 1);
    EXPECT_EQ(pal[0], (TBGR{16, 16, 16}));
    EXPECT_EQ(BoxSplitIndex(*q, TBGR{200, 0, 0}), 0);
}

TEST(BoxSplitQuantizer, WhiteAloneGives248AndFewCellsFewBoxes) {
    // The 40 falls in cell 5, so the occupied cells are white's, the one the two blacks share, and
    // one holding a 5: three boxes under a limit of 16.
    const TImageBitmap img = FromColors({{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {40, 0, 0}});
    std::array<TBGR, 256> pal;
    pal.fill(kSentinel);
    const auto q = CreateBoxSplit(img, pal.data(), 16);
    EXPECT_EQ(q->boxCount, 3); // three occupied cells
    EXPECT_EQ(pal[3], kSentinel);
    // White's box has mean cell 31, so its entry is 31*8 = 248, not 255.
    EXPECT_EQ(pal[static_cast<size_t>(BoxSplitIndex(*q, TBGR{255, 255, 255}))], (TBGR{248, 248, 248}));
    // A colour far from both clusters lies in no box after the bounds shrink.
    EXPECT_EQ(BoxSplitIndex(*q, TBGR{0, 255, 0}), 0);
    EXPECT_EQ(BoxSplitIndex(*q, TBGR{255, 255, 255}), 1);
}

TEST(BoxSplitQuantizer, EqualScoresCutRedBeforeGreenBeforeBlue) {
    // Mirror images in two channels score the same cut; the earlier channel must take it.
    struct Case {
        std::vector<TBGR> colors;
        TBGR upper; // the palette entry of the box cut off
    } cases[] = {
        // red against green (blue 0): cutting red parts off the high-red pixel
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 255}, {0, 255, 0}}, {0, 0, 248}},
        // green against blue (red 0)
        {{{0, 0, 0}, {0, 0, 0}, {0, 255, 0}, {255, 0, 0}}, {0, 248, 0}},
    };
    for (const Case& c : cases) {
        std::array<TBGR, 256> pal;
        pal.fill(kSentinel);
        // With N=2 only one cut is made; each picture has two black pixels and two at 255 in
        // different channels, so both channels score the same cut.
        const auto q = CreateBoxSplit(FromColors(c.colors), pal.data(), 2);
        ASSERT_EQ(q->boxCount, 2);
        // The box cut off comes second in the palette; its single pixel sits in cell 31, which
        // gives 248 in the channel that took the cut.
        EXPECT_EQ(pal[1], c.upper);
    }
}
