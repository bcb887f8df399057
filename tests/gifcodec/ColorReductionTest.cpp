/*
 * Tests colour reduction. The fixed palettes are checked for size, content and order: the web
 * cube, greys, black and white, the 20-colour system palette and the 256-entry halftone palette.
 * QuantizeBitmap turns a bitmap into a reduced copy, chosen by a palette method, a dither kind and
 * an octree depth, or from a given palette. Its results are checked by palette order, by the
 * indices the pixels get, by how the depth is clamped, by the bound on octree leaves as colours
 * arrive, and by the empty or raising results for unknown settings and zero-sided sources.
 */
#include "gifcodec/ColorReduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "gifcodec/GifImage.h"
#include "gifcodec/Octree.h"
#include "tests/gifcodec/GifTestUtil.h"

using namespace clipmint;

namespace {

// Builds a 24-bit bitmap of the given size, taking each pixel from the callback at its x and y.
TBitmap Picture24(int w, int h, const std::function<TColor(int, int)>& color) {
    TBitmap b(w, h, TPixelFormat::pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, color(x, y));
    return b;
}

// Gives the palette entry QuantizeBitmap should hold for a colour, with flags 0.
TPaletteEntry Entry(TColor c) {
    return {GetRValue(c), GetGValue(c), GetBValue(c), 0};
}

// The octree's path of a colour: one bit of red, green and blue a level, most significant first.
uint32_t TreeKey(TColor c) {
    uint32_t key = 0;
    // Three bits per level, with red highest: white gives all 24 bits set, black gives 0, and
    // RGB(128,0,255) starts with the bits 101.
    for (int bit = 7; bit >= 0; --bit)
        key = (key << 3) | (((GetRValue(c) >> bit) & 1u) << 2) | (((GetGValue(c) >> bit) & 1u) << 1) |
              ((GetBValue(c) >> bit) & 1u);
    return key;
}

} // namespace

TEST(FixedPalettes, ContentsAndSizes) {
    const TPalette web = WebPalette216();
    ASSERT_EQ(web.size(), 216u);
    // Red runs slowest and blue fastest, in steps of 51: index 2*36+3*6+5 = 95 is red 102, green
    // 153, blue 255.
    EXPECT_EQ(web[36 * 2 + 6 * 3 + 5], (TPaletteEntry{102, 153, 255, 0}));
    EXPECT_EQ(web[215], (TPaletteEntry{255, 255, 255, 0}));
    const TPalette grey = GreyPalette256();
    ASSERT_EQ(grey.size(), 256u);
    EXPECT_EQ(grey[77], (TPaletteEntry{77, 77, 77, 0}));
    EXPECT_EQ(GreyPalette4(),
              (TPalette{{0, 0, 0, 0}, {128, 128, 128, 0}, {192, 192, 192, 0}, {255, 255, 255, 0}}));
    EXPECT_EQ(BlackWhitePalette(), (TPalette{{0, 0, 0, 0}, {255, 255, 255, 0}}));

    // The system palette holds the 16 VGA colours (full and half intensities, light grey) and four more.
    const TPalette sys = SystemDefaultPalette();
    ASSERT_EQ(sys.size(), 20u);
    std::set<uint32_t> colors;
    for (const auto& e : sys)
        colors.insert(RGBColor(e.peRed, e.peGreen, e.peBlue));
    EXPECT_EQ(colors.size(), 20u);
    // A colour made of 0, 128 and 255 counts as VGA when every non-zero channel equals its highest
    // one. That gives black, seven colours at 128 and seven at 255, which with light grey make 16
    // of the 20.
    for (int r : {0, 128, 255})
        for (int g : {0, 128, 255})
            for (int b : {0, 128, 255}) {
                const int top = std::max({r, g, b});
                const bool vga = (r == 0 || r == top) && (g == 0 || g == top) && (b == 0 || b == top);
                if (vga) {
                    EXPECT_TRUE(colors.count(RGBColor(r, g, b))) << r << "," << g << "," << b;
                }
            }
    EXPECT_TRUE(colors.count(RGBColor(192, 192, 192)));
    EXPECT_EQ(sys.front(), (TPaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(sys.back(), (TPaletteEntry{255, 255, 255, 0}));

    // The halftone palette: system colours at both ends, the colour cube and greys between.
    const TPalette half = ScreenHalftonePalette();
    ASSERT_EQ(half.size(), 256u);
    // The halftone layout is system entries 0 to 9, the 216 web colours at 10 to 225, 20 greys at
    // 226 to 245, and system entries 10 to 19 at 246 to 255.
    EXPECT_TRUE(std::equal(sys.begin(), sys.begin() + 10, half.begin()));
    EXPECT_TRUE(std::equal(sys.begin() + 10, sys.end(), half.end() - 10));
    EXPECT_TRUE(std::equal(web.begin(), web.end(), half.begin() + 10));
    for (size_t i = 226; i < 246; ++i) {
        EXPECT_EQ(half[i].peRed, half[i].peGreen);
        EXPECT_EQ(half[i].peRed, half[i].peBlue);
        EXPECT_NE(half[i].peRed % 51, 0) << i; // not already in the cube
    }
}

TEST(QuantizeBitmap, TrueColourGivesA24BitCopy) {
    TBitmap eight(3, 2, TPixelFormat::pf8bit);
    eight.SetPalette({{1, 2, 3, 0}, {200, 100, 50, 0}});
    eight.SetPixelValue(1, 1, 1);
    // Dither kind 99 does not stop a true-colour result: the copy is 24-bit and holds the colour
    // of palette index 1 at the pixel set to it.
    const auto copy = QuantizeBitmap(eight, plTrueColor, 99, 8, nullptr);
    EXPECT_EQ(copy->PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(copy->Pixel(1, 1), RGBColor(200, 100, 50));
    EXPECT_EQ(eight.PixelFormat(), TPixelFormat::pf8bit); // the source is left as it was
}

TEST(QuantizeBitmap, WebPaletteMapsWhiteTo215AndBlackTo0) {
    const TBitmap b = Picture24(2, 1, [](int x, int) { return x ? clWhite : clBlack; });
    // Black is the cube's first entry and white its last, 215; the palette is padded to 256 with
    // zero entries.
    const auto r = QuantizeBitmap(b, plWeb216, dtClosest, 8, nullptr);
    ASSERT_EQ(r->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(r->PixelValue(0, 0), 0u);
    EXPECT_EQ(r->PixelValue(1, 0), 215u);
    ASSERT_EQ(r->Palette().size(), 256u);
    const TPalette web = WebPalette216();
    EXPECT_TRUE(std::equal(web.begin(), web.end(), r->Palette().begin()));
    EXPECT_EQ(r->Palette()[216], (TPaletteEntry{}));
}

TEST(QuantizeBitmap, OctreeOfTenColoursHoldsThemExactlyInTreeOrder) {
    std::vector<TColor> colors = {RGBColor(250, 3, 3),  RGBColor(3, 250, 3),   RGBColor(3, 3, 250),
                                  RGBColor(90, 90, 90), RGBColor(99, 90, 90),  RGBColor(200, 200, 10),
                                  RGBColor(17, 33, 65), RGBColor(128, 0, 255), RGBColor(255, 255, 255),
                                  RGBColor(0, 0, 0)};
    const TBitmap b = Picture24(10, 3, [&](int x, int) { return colors[static_cast<size_t>(x)]; });
    const auto r = QuantizeBitmap(b, plOctree, dtClosest, 8, nullptr);
    ASSERT_EQ(r->Palette().size(), 256u);
    // The expected palette is the ten colours sorted by tree key. All ten are held exactly, so
    // each pixel in the last row maps back to its own colour, and entries 10 to 255 stay zero.
    std::sort(colors.begin(), colors.end(), [](TColor a, TColor c) { return TreeKey(a) < TreeKey(c); });
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(r->Palette()[i], Entry(colors[i])) << i;
    for (size_t i = 10; i < 256; ++i)
        EXPECT_EQ(r->Palette()[i], (TPaletteEntry{})) << i;
    for (int x = 0; x < 10; ++x) {
        const TPaletteEntry e = r->Palette()[r->PixelValue(x, 2)];
        EXPECT_EQ(RGBColor(e.peRed, e.peGreen, e.peBlue), b.Pixel(x, 2));
    }
}

TEST(QuantizeBitmap, OctreeDepthIsHeldBetweenOneAndEight) {
    // A fixed seed keeps the random picture the same on every run.
    std::mt19937 rng(1);
    const TBitmap b = Picture24(40, 30, [&](int, int) { return static_cast<TColor>(rng() & 0xFFFFFF); });
    // The depth is clamped to 1..8, and the index bound is 2 to that power: 0 acts as 1 (2
    // colours), 3 gives 8, and 12 acts as 8 (256).
    for (auto [depth, colors] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{3, 8}, std::pair{12, 256}}) {
        const auto r = QuantizeBitmap(b, plOctree, dtFloydSteinberg, depth, nullptr);
        ASSERT_EQ(r->PixelFormat(), TPixelFormat::pf8bit) << depth;
        uint32_t highest = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                highest = std::max(highest, r->PixelValue(x, y));
        EXPECT_LT(highest, static_cast<uint32_t>(colors)) << depth;
    }
}

TEST(QuantizeBitmap, OctreeWithSystemColoursKeepsThemAtBothEnds) {
    const TBitmap b = Picture24(16, 16, [](int x, int y) { return RGBColor(x * 16, y * 16, 77); });
    const auto r = QuantizeBitmap(b, plOctreeSystem, dtClosest, 8, nullptr);
    const TPalette sys = SystemDefaultPalette();
    ASSERT_EQ(r->Palette().size(), 256u);
    // The system colours keep indices 0 to 9 and 246 to 255, as in the halftone palette.
    EXPECT_TRUE(std::equal(sys.begin(), sys.begin() + 10, r->Palette().begin()));
    EXPECT_TRUE(std::equal(sys.begin() + 10, sys.end(), r->Palette().end() - 10));
}

TEST(QuantizeBitmap, OctreeNeverHoldsMoreLeavesThanItsLimit) {
    TColorQuantizer q(16, 8);
    std::mt19937 rng(2);
    // The leaf count is checked after each of 100000 random colours, so the tree must be reduced
    // as colours arrive and never exceed 16 leaves.
    for (int i = 0; i < 100000; ++i) {
        const uint32_t c = rng();
        q.AddColor(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16));
        ASSERT_LE(q.LeafTotal(), 16);
    }
    EXPECT_LE(q.FillColorTable().size(), 16u);
}

TEST(QuantizeBitmap, EmptyResults) {
    const TBitmap big = Picture24(1000, 600, [](int x, int y) { return RGBColor(x % 256, y % 256, 9); });
    // Dither kind 7 is unknown, so even a 1000x600 source gives an empty 1-bit result, while a
    // known kind gives a full-size 8-bit one.
    const auto unknownKind = QuantizeBitmap(big, plWeb216, 7, 8, nullptr);
    EXPECT_TRUE(unknownKind->Empty());
    EXPECT_EQ(unknownKind->PixelFormat(), TPixelFormat::pf1bit);
    const auto known = QuantizeBitmap(big, plWeb216, dtBurkes, 8, nullptr);
    EXPECT_EQ(known->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(known->Width(), 1000);
    EXPECT_EQ(known->Height(), 600);

    const TBitmap small = Picture24(4, 4, [](int, int) { return RGBColor(1, 2, 3); });
    // plGiven with no palette, palette method 10 and dither kind 200 each give an empty result;
    // the last one is empty without being 1-bit.
    EXPECT_TRUE(QuantizeBitmap(small, plGiven, dtClosest, 8, nullptr)->Empty());
    EXPECT_TRUE(QuantizeBitmap(small, 10, dtClosest, 8, nullptr)->Empty());
    EXPECT_TRUE(QuantizeBitmap(small, plGray4, 200, 8, nullptr)->Empty());
    EXPECT_NE(QuantizeBitmap(small, plGray4, 200, 8, nullptr)->PixelFormat(), TPixelFormat::pf1bit);
}

TEST(QuantizeBitmap, GivenPaletteMapsToItsNearestEntries) {
    const TPalette given = {{255, 0, 0, 0}, {0, 0, 255, 0}, {10, 10, 10, 0}};
    const TBitmap b = Picture24(3, 1, [](int x, int) {
        return x == 0 ? RGBColor(200, 30, 30) : x == 1 ? RGBColor(20, 20, 200) : RGBColor(0, 0, 0);
    });
    // Each pixel goes to its nearest entry: (200,30,30) to red, (20,20,200) to blue, and black to
    // the dark grey at index 2, which is copied into the result's palette.
    const auto r = QuantizeBitmap(b, plGiven, dtClosest, 8, &given);
    EXPECT_EQ(r->PixelValue(0, 0), 0u);
    EXPECT_EQ(r->PixelValue(1, 0), 1u);
    EXPECT_EQ(r->PixelValue(2, 0), 2u);
    EXPECT_EQ(r->Palette()[2], given[2]);
}

TEST(QuantizeBitmap, ZeroSidedSourcesRaiseTheWritersError) {
    // A source with a zero side raises an error instead of returning an empty result like the
    // unknown settings above.
    EXPECT_EQ(giftest::GifErrorOf(
                  [] { QuantizeBitmap(TBitmap(0, 5, TPixelFormat::pf24bit), plGray256, 0, 8, nullptr); }),
              "Invalid image dimensions");
}
