/*
 * Tests how TPaletteQuantizer picks its way of building a palette from the pixel format, the
 * greyness, the number of distinct colours and the QuantizerChoice setting, and what each way
 * writes. Every palette starts filled with a sentinel colour, so a test can tell which entries the
 * quantizer wrote. The tests also cover the CollectExactColors and FindExactColor helpers, the
 * rejection of counts outside 1..256, and that identical pictures give identical palettes.
 */
#include "gifcodec/PaletteQuantizer.h"

#include "gifcodec/GifError.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <array>

using namespace clipmint;
using testsupport::MakePicture;
using testsupport::Picture;

namespace {

// An entry that still equals this colour after construction was not written by the quantizer.
const TBGR kSentinel{1, 2, 3};

std::array<TBGR, 256> SentinelPalette() {
    std::array<TBGR, 256> p;
    p.fill(kSentinel);
    return p;
}

// A 24-bit image with `colors` distinct, non-grey colours, first seen in the order of their number.
TImageBitmap DistinctColors(int colors, int w = 40) {
    TImageBitmap bmp;
    const int h = (colors + w - 1) / w + 1;
    bmp.Allocate(w, h, TIEPixelFormat::ie24RGB);
    for (int i = 0; i < w * h; ++i) {
        const int k = i < colors ? i : i % colors;
        bmp.SetPixel(i % w, i / w,
                     TBGR{static_cast<uint8_t>(k % 256), static_cast<uint8_t>(255 - k % 256),
                          static_cast<uint8_t>(k / 256 * 60 + 30)});
    }
    return bmp;
}

// A 2 x 1 bitmap: pixel 0 is left as Allocate leaves it and pixel 1 is set to white.
TImageBitmap GreyTwoColors(TIEPixelFormat fmt) {
    TImageBitmap bmp;
    bmp.Allocate(2, 1, fmt);
    bmp.SetPixel(1, 0, TBGR{255, 255, 255});
    return bmp;
}

} // namespace

// The cases show these rules. Up to n distinct colours gives the exact way. n + 1 colours gives
// box split while n is below 128 and the network from 128. Choice 1 gives box split, while choices
// 5 and 0 give the network. Few colours stay exact whatever the choice. Grey images get the ramp
// in both 24-bit and 32-bit. Paletted images keep their own palette, and non-grey 32-bit images
// are left untouched.
TEST(PaletteQuantizer, ChoosesTheWayByFormatGreyColoursAndSetting) {
    TImageBitmap paletted;
    paletted.Allocate(4, 4, TIEPixelFormat::ie8p);
    paletted.SetPaletteEntry(3, TBGR{9, 8, 7});
    TImageBitmap colour32 = MakePicture(Picture::FewColors, 8, 8, 1, TIEPixelFormat::ie32RGB);
    struct Case {
        const char* name;
        TImageBitmap image;
        int n;
        int choice;
        TQuantizerWay way;
    } cases[] = {
        {"exact, N colours", DistinctColors(64), 64, -1, TQuantizerWay::qwExactColors},
        {"N+1 colours below 128", DistinctColors(65), 64, -1, TQuantizerWay::qwBoxSplit},
        {"N+1 colours at 127", DistinctColors(128), 127, -1, TQuantizerWay::qwBoxSplit},
        {"N+1 colours at 128", DistinctColors(129), 128, -1, TQuantizerWay::qwNeuralNet},
        {"choice 1 at 256", DistinctColors(257), 256, 1, TQuantizerWay::qwBoxSplit},
        {"choice 5 gives the network", DistinctColors(17), 16, 5, TQuantizerWay::qwNeuralNet},
        {"choice 0 at 4", DistinctColors(5), 4, 0, TQuantizerWay::qwNeuralNet},
        {"choice 1 but few colours", DistinctColors(3), 256, 1, TQuantizerWay::qwExactColors},
        {"grey 24-bit", GreyTwoColors(TIEPixelFormat::ie24RGB), 4, -1, TQuantizerWay::qwGreyRamp},
        {"grey 32-bit", GreyTwoColors(TIEPixelFormat::ie32RGB), 4, 1, TQuantizerWay::qwGreyRamp},
        {"paletted", paletted, 16, -1, TQuantizerWay::qwOwnPalette},
        {"32-bit colour", colour32, 16, -1, TQuantizerWay::qwUntouched},
        {"empty (no pixel fails the grey test)", TImageBitmap(), 16, -1, TQuantizerWay::qwGreyRamp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pal = SentinelPalette();
        TImagingGlobalSettings settings;
        settings.QuantizerChoice = c.choice;
        TPaletteQuantizer q(c.image, pal.data(), 255, c.n, settings);
        EXPECT_EQ(q.Way(), c.way);
        // Whatever the way, the quantizer must report n as its palette count.
        EXPECT_EQ(q.PaletteCount(), c.n);
    }
}

// The settings are read when the quantizer is constructed: inside the scope, 257 colours at 256
// give box split, and after it the defaults give the network.
TEST(PaletteQuantizer, ReadsTheGlobalSettingsAtConstruction) {
    const TImageBitmap img = DistinctColors(257);
    auto pal = SentinelPalette();
    {
        TImagingSettingsScope scope({1, -1});
        EXPECT_EQ(TPaletteQuantizer(img, pal.data(), 0, 256).Way(), TQuantizerWay::qwBoxSplit);
    }
    EXPECT_EQ(TPaletteQuantizer(img, pal.data(), 0, 256).Way(), TQuantizerWay::qwNeuralNet);
}

// Every pixel must map to an entry equal to its own colour. The first n pixels, all distinct, must
// map to their own positions, and entry n must stay the sentinel.
TEST(PaletteQuantizer, ExactColoursInFirstSeenOrder) {
    const int n = 50;
    const TImageBitmap img = DistinctColors(n);
    auto pal = SentinelPalette();
    TPaletteQuantizer q(img, pal.data(), n - 1, n);
    ASSERT_EQ(q.Way(), TQuantizerWay::qwExactColors);
    EXPECT_EQ(q.ExactCount(), n);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const TBGR c = img.Pixel(x, y);
            const int i = q.IndexOfColor(c);
            ASSERT_GE(i, 0);
            EXPECT_EQ(pal[static_cast<size_t>(i)], c);
            if (y * img.Width() + x < n) {
                EXPECT_EQ(i, y * img.Width() + x); // first-seen order
            }
        }
    EXPECT_EQ(q.IndexOfColor(TBGR{200, 200, 201}), -1); // absent colour
    EXPECT_EQ(pal[static_cast<size_t>(n)], kSentinel);
}

TEST(PaletteQuantizer, ThreeColoursWriteOnlyThreeEntries) {
    const TImageBitmap img = DistinctColors(3);
    auto pal = SentinelPalette();
    TPaletteQuantizer q(img, pal.data(), 255, 256);
    EXPECT_EQ(q.ExactCount(), 3);
    EXPECT_EQ(pal[0], (TBGR{0, 255, 30}));
    EXPECT_EQ(pal[2], (TBGR{2, 253, 30}));
    for (size_t i = 3; i < 256; ++i)
        EXPECT_EQ(pal[i], kSentinel);
}

// A limit of 9 on 10 colours must fail and leave both count and palette untouched; a limit of 10
// succeeds and reports 10.
TEST(PaletteQuantizer, CollectExactColorsGivesUpBeyondTheCount) {
    const TImageBitmap img = DistinctColors(10);
    auto pal = SentinelPalette();
    int32_t count = 9;
    EXPECT_FALSE(CollectExactColors(img, count, pal.data()).has_value());
    EXPECT_EQ(count, 9);
    EXPECT_EQ(pal[0], kSentinel);
    count = 10;
    const auto list = CollectExactColors(img, count, pal.data());
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(count, 10);
    EXPECT_EQ(FindExactColor(*list, count, (*list)[4]), 4);
    EXPECT_EQ(FindExactColor(*list, 4, (*list)[4]), -1); // only the first count entries are searched
    TImageBitmap img32 = MakePicture(Picture::FewColors, 4, 4, 1, TIEPixelFormat::ie32RGB);
    // A 32-bit image gives no list even when it is within the count.
    EXPECT_FALSE(CollectExactColors(img32, count, pal.data()).has_value());
}

// With n = 4 the ramp entries are 256 * i / 4, so entry 3 is 192 rather than 255, yet white still
// maps to 3.
TEST(PaletteQuantizer, GreyRamp) {
    for (auto fmt : {TIEPixelFormat::ie24RGB, TIEPixelFormat::ie32RGB}) {
        const TImageBitmap img = GreyTwoColors(fmt);
        auto pal = SentinelPalette();
        TPaletteQuantizer q(img, pal.data(), 3, 4);
        EXPECT_EQ(q.IndexOfColor(TBGR{0, 0, 0}), 0);
        EXPECT_EQ(q.IndexOfColor(TBGR{255, 255, 255}), 3);
        EXPECT_EQ(q.IndexOfColor(TBGR{0, 0, 128}), 2); // from red alone
        EXPECT_EQ(pal[3], (TBGR{192, 192, 192}));
        EXPECT_EQ(pal[4], kSentinel);
    }
    const TImageBitmap img = GreyTwoColors(TIEPixelFormat::ie24RGB);
    for (int n : {16, 256, 3}) {
        auto pal = SentinelPalette();
        TPaletteQuantizer q(img, pal.data(), 0, n);
        // Entry i is 256 * i / n; for n = 3 that gives 0, 85, 170, and for n = 256 the last entry
        // is 255.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(pal[static_cast<size_t>(i)].g, 256 * i / n) << n << " " << i;
    }
    auto pal = SentinelPalette();
    TPaletteQuantizer q(img, pal.data(), 0, 256);
    EXPECT_EQ(pal[255].r, 255);
}

// Only the first n = 16 entries are copied from the image's palette. Lookups still use all 256 of
// the image's entries: entry 20's colour gives 20, and a colour it lacks gives 256.
TEST(PaletteQuantizer, PalettedImageKeepsItsOwnPalette) {
    TImageBitmap img;
    img.Allocate(3, 3, TIEPixelFormat::ie8p);
    for (int i = 0; i < 256; ++i)
        img.SetPaletteEntry(i, TBGR{static_cast<uint8_t>(i), 7, static_cast<uint8_t>(255 - i)});
    auto pal = SentinelPalette();
    TPaletteQuantizer q(img, pal.data(), 0, 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pal[static_cast<size_t>(i)], img.PaletteEntry(i));
    EXPECT_EQ(pal[16], kSentinel);
    EXPECT_EQ(q.IndexOfColor(img.PaletteEntry(20)), 20);
    EXPECT_EQ(q.IndexOfColor(TBGR{1, 1, 1}), 256);

    // A grey palette is still the image's own: lookups follow it rather than a ramp.
    for (int i = 0; i < 256; ++i)
        img.SetPaletteEntry(i, TBGR{static_cast<uint8_t>(255 - i), static_cast<uint8_t>(255 - i),
                                    static_cast<uint8_t>(255 - i)});
    TPaletteQuantizer grey(img, pal.data(), 0, 16);
    EXPECT_EQ(grey.Way(), TQuantizerWay::qwOwnPalette);
    EXPECT_EQ(pal[0], (TBGR{255, 255, 255}));
    EXPECT_EQ(grey.IndexOfColor(TBGR{255, 255, 255}), 0);
}

// No entry may be written, and every lookup is expected to give 0.
TEST(PaletteQuantizer, NonGrey32BitImageLeavesThePaletteAlone) {
    const TImageBitmap img = MakePicture(Picture::PhotoLike, 16, 16, 3, TIEPixelFormat::ie32RGB);
    auto pal = SentinelPalette();
    TPaletteQuantizer q(img, pal.data(), 0, 64);
    for (const TBGR& e : pal)
        EXPECT_EQ(e, kSentinel);
    EXPECT_EQ(q.IndexOfColor(TBGR{255, 0, 0}), 0);
    EXPECT_EQ(q.IndexOfColor(img.Pixel(3, 3)), 0);
}

// Every count outside 1..256 must throw, and must do so before entry 0 is written.
TEST(PaletteQuantizer, RefusesColourCountsOutside1To256) {
    const TImageBitmap img = MakePicture(Picture::PhotoLike, 8, 8);
    auto pal = SentinelPalette();
    for (int n : {0, -1, 257, 100000})
        EXPECT_THROW(TPaletteQuantizer(img, pal.data(), 0, n), GIFException) << n;
    EXPECT_EQ(pal[0], kSentinel);
}

// Two separately built, identical pictures must give equal palettes and equal lookups; the lookups
// are sampled at every 7th row and 5th column.
TEST(PaletteQuantizer, SameImageSamePalette) {
    for (int n : {16, 256}) {
        const TImageBitmap img = MakePicture(Picture::PhotoLike, 90, 70, 9);
        auto a = SentinelPalette();
        auto b = SentinelPalette();
        TPaletteQuantizer qa(img, a.data(), 0, n);
        TPaletteQuantizer qb(MakePicture(Picture::PhotoLike, 90, 70, 9), b.data(), 0, n);
        EXPECT_EQ(a, b) << n;
        for (int y = 0; y < img.Height(); y += 7)
            for (int x = 0; x < img.Width(); x += 5)
                EXPECT_EQ(qa.IndexOfColor(img.Pixel(x, y)), qb.IndexOfColor(img.Pixel(x, y)));
    }
}
