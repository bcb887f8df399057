/*
 * Checks colour reduction to at most N colours: TImageProc::QuantizeColors, SetPaletted8 and
 * TNearestColor, each measured against TPaletteQuantizer run on the same source. Most tests build
 * a picture, run the quantizer on a copy to learn its palette or its per-pixel index, then reduce
 * the image and compare. The helpers below pack colours into integer keys so that sets of colours
 * can be compared, and score dithering by the error seen over 4 x 4 blocks.
 */
#include "imageproc/ImageProc.h"

#include "gifcodec/PaletteQuantizer.h"
#include "imageproc/NearestColor.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

using namespace clipmint;
using testsupport::MakePicture;
using testsupport::Picture;

namespace {

// Packs b into bits 0-7, g into bits 8-15 and r into bits 16-23, so r=1, g=2, b=3 gives 0x010203;
// distinct colours always give distinct keys.
uint32_t Key(TBGR c) {
    return c.b | (c.g << 8) | (c.r << 16);
}

// Reads each pixel through Pixel, also after the image became paletted, so the set's size is the
// number of distinct colours shown.
std::set<uint32_t> ColoursOf(const TImageBitmap& img) {
    std::set<uint32_t> s;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            s.insert(Key(img.Pixel(x, y)));
    return s;
}

// The quantizer's palette for an image, made on a copy: what the reduction must draw from.
std::set<uint32_t> QuantizerPalette(const TImageBitmap& img, int n) {
    // Only the first MadeCount entries are kept; the zeroed rest never enter the set, so an unused
    // black slot cannot make black look allowed.
    std::array<TBGR, 256> pal{};
    TPaletteQuantizer q(img, pal.data(), 0, n);
    std::set<uint32_t> s;
    for (int i = 0; i < q.MadeCount(); ++i)
        s.insert(Key(pal[static_cast<size_t>(i)]));
    return s;
}

// Mean absolute difference of the 4 x 4 block averages: what the eye sees of the error.
double BlockError(const TImageBitmap& a, const TImageBitmap& b) {
    double sum = 0;
    int blocks = 0;
    // Only whole blocks count: a width of 10 scores columns 0 to 7 and skips the last two.
    for (int by = 0; by + 4 <= a.Height(); by += 4)
        for (int bx = 0; bx + 4 <= a.Width(); bx += 4) {
            // Differences are summed with their sign before abs, so +10 and -10 in one block
            // cancel to 0; that is how diffusion scores better than plain mapping.
            double d[3] = {0, 0, 0};
            for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x) {
                    const TBGR p = a.Pixel(x, y), q = b.Pixel(x, y);
                    d[0] += p.b - q.b;
                    d[1] += p.g - q.g;
                    d[2] += p.r - q.r;
                }
            // Divided by 16, the pixel count of a block, it gives the mean difference per pixel,
            // summed over the three channels.
            sum += (std::abs(d[0]) + std::abs(d[1]) + std::abs(d[2])) / 16.0;
            ++blocks;
        }
    // For 96 x 64 this averages over 24 x 16 = 384 blocks.
    return sum / blocks;
}

// Needs w and h above 1, since both divide by w-1 and h-1.
TImageBitmap SmoothGradient(int w, int h) {
    TImageBitmap img;
    img.Allocate(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetPixel(x, y,
                         TBGR{static_cast<uint8_t>(x * 255 / (w - 1)),
                              static_cast<uint8_t>(y * 255 / (h - 1)),
                              static_cast<uint8_t>(128 + (x - y) / 4)});
    return img;
}

} // namespace

TEST(QuantizeColors, DiffusionLeavesAtMostNColoursAllFromThePalette) {
    for (Picture kind : {Picture::PhotoLike, Picture::FlatAreas, Picture::Grey, Picture::Saturated})
        for (int n : {2, 4, 16, 64, 256}) {
            SCOPED_TRACE(testsupport::PictureName(kind) + " N=" + std::to_string(n));
            // n also goes to MakePicture, so each N gets its own picture.
            TImageBitmap img = MakePicture(kind, 48, 36, static_cast<uint32_t>(n));
            const auto allowed = QuantizerPalette(img, n);
            TImageProc proc;
            proc.BindBitmap(&img);
            proc.QuantizeColors(n, kDitherFloydSteinberg);
            // With diffusion the result is paletted, unlike the kDitherNone case further on, which
            // stays 24-bit.
            EXPECT_EQ(img.PixelFormat(), TIEPixelFormat::ie8p);
            const auto used = ColoursOf(img);
            EXPECT_LE(used.size(), static_cast<size_t>(n));
            for (uint32_t c : used)
                EXPECT_EQ(allowed.count(c), 1u) << std::hex << c;
        }
}

TEST(QuantizeColors, DiffusionBeatsPlainMappingOnASmoothGradient) {
    for (int n : {4, 16, 64}) {
        const TImageBitmap src = SmoothGradient(96, 64);
        // Without diffusion: every pixel the nearest entry of the same palette.
        std::array<TBGR, 256> pal{};
        TPaletteQuantizer q(src, pal.data(), 0, n);
        // Plain mapping uses the very palette QuantizeColors draws from, so only the diffusion
        // differs between the two results.
        TNearestColor nearest(pal.data(), q.MadeCount());
        TImageBitmap plain = src;
        for (int y = 0; y < src.Height(); ++y)
            for (int x = 0; x < src.Width(); ++x)
                plain.SetPixel(x, y, pal[static_cast<size_t>(nearest.Find(src.Pixel(x, y)))]);
        TImageBitmap dithered = src;
        TImageProc proc;
        proc.BindBitmap(&dithered);
        proc.QuantizeColors(n, kDitherFloydSteinberg);
        EXPECT_LT(BlockError(dithered, src), BlockError(plain, src)) << n;
    }
}

TEST(QuantizeColors, ExactColourImagesComeOutUnchanged) {
    for (int mode : {kDitherNone, kDitherFloydSteinberg}) {
        const TImageBitmap src = MakePicture(Picture::FewColors, 30, 20);
        TImageBitmap img = src;
        TImageProc proc;
        proc.BindBitmap(&img);
        // The test expects these pictures to fit within 8 colours, so both modes must reproduce
        // every pixel exactly.
        proc.QuantizeColors(8, mode);
        for (int y = 0; y < src.Height(); ++y)
            for (int x = 0; x < src.Width(); ++x)
                ASSERT_EQ(img.Pixel(x, y), src.Pixel(x, y)) << mode;
    }
}

TEST(QuantizeColors, WithoutDiffusionEachPixelTakesItsQuantizerColour) {
    for (int n : {8, 200}) {
        const TImageBitmap src = MakePicture(Picture::PhotoLike, 40, 30, 3);
        std::array<TBGR, 256> pal{};
        TPaletteQuantizer q(src, pal.data(), 0, n);
        TImageBitmap img = src;
        TImageProc proc;
        proc.BindBitmap(&img);
        proc.QuantizeColors(n, kDitherNone);
        EXPECT_EQ(img.PixelFormat(), TIEPixelFormat::ie24RGB);
        for (int y = 0; y < src.Height(); ++y)
            for (int x = 0; x < src.Width(); ++x)
                ASSERT_EQ(img.Pixel(x, y), pal[static_cast<size_t>(q.IndexOfColor(src.Pixel(x, y)))]);
    }
}

TEST(QuantizeColors, ThirtyTwoBitFramesAreReducedLikeTheirColours) {
    const TImageBitmap src24 = MakePicture(Picture::PhotoLike, 40, 30, 6);
    TImageBitmap img32 = MakePicture(Picture::PhotoLike, 40, 30, 6, TIEPixelFormat::ie32RGB);
    // A single odd alpha value checks that reducing a 32-bit frame leaves its alpha channel alone.
    img32.SetAlpha(3, 3, 9);
    TImageBitmap img24 = src24;
    TImageProc proc;
    proc.BindBitmap(&img32);
    proc.QuantizeColors(16, kDitherFloydSteinberg);
    proc.BindBitmap(&img24);
    proc.QuantizeColors(16, kDitherFloydSteinberg);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(img32.Pixel(x, y), img24.Pixel(x, y));
    EXPECT_EQ(img32.Alpha(3, 3), 9);
}

TEST(QuantizeColors, RefusesMisuse) {
    TImageProc proc;
    // No bitmap is bound yet, so the call is refused before N or the mode is looked at.
    EXPECT_THROW(proc.QuantizeColors(16, kDitherFloydSteinberg), EInvalidGraphicOperation);
    TImageBitmap img = MakePicture(Picture::PhotoLike, 4, 4);
    proc.BindBitmap(&img);
    // Mode 1 is neither kDitherNone nor kDitherFloydSteinberg as used here, and is refused.
    EXPECT_THROW(proc.QuantizeColors(16, 1), EInvalidGraphicOperation);
    // N must lie in 1..256: 0 and 257 both throw.
    EXPECT_THROW(proc.QuantizeColors(0, kDitherNone), EOutOfRange);
    EXPECT_THROW(proc.QuantizeColors(257, kDitherFloydSteinberg), EOutOfRange);
    TImageBitmap empty;
    proc.BindBitmap(&empty);
    // An empty bitmap is accepted and stays empty.
    proc.QuantizeColors(16, kDitherFloydSteinberg);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(SetPaletted8, EachPixelTakesTheQuantizerIndex) {
    const TImageBitmap src = MakePicture(Picture::PhotoLike, 50, 40, 2);
    std::array<TBGR, 256> pal{};
    // The palette is compared over all 256 entries, so SetPaletted8 must match the quantizer built
    // with these arguments.
    TPaletteQuantizer q(src, pal.data(), 255, 256);
    TImageBitmap img = src;
    SetPaletted8(img);
    ASSERT_EQ(img.PixelFormat(), TIEPixelFormat::ie8p);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(img.PaletteEntry(i), pal[static_cast<size_t>(i)]);
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x)
            ASSERT_EQ(img.ScanLine(y)[x], q.IndexOfColor(src.Pixel(x, y)));
}

TEST(SetPaletted8, FewColoursGreyAnd32Bit) {
    TImageBitmap few = MakePicture(Picture::FewColors, 10, 10, 1, TIEPixelFormat::ie32RGB);
    few.SetAlpha(0, 0, 0);
    const TImageBitmap before = few;
    SetPaletted8(few);
    // From entry 5 on the palette must be black, so at most five entries are made for this
    // picture.
    for (int i = 5; i < 256; ++i)
        EXPECT_EQ(few.PaletteEntry(i), TBGR{}); // entries not made are black
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(few.Pixel(x, y), before.Pixel(x, y));
    EXPECT_EQ(few.Alpha(0, 0), 0);

    TImageBitmap grey = MakePicture(Picture::Grey, 16, 16);
    const TImageBitmap greyBefore = grey;
    SetPaletted8(grey);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(grey.ScanLine(y)[x], greyBefore.Pixel(x, y).r);

    TImageBitmap paletted = few;
    // Reducing an already paletted image again keeps its palette as it was.
    SetPaletted8(paletted);
    EXPECT_EQ(paletted.Palette(), few.Palette());
}

TEST(NearestColor, AgreesWithAFullSearch) {
    testsupport::Lcg rnd(11);
    for (int count : {1, 2, 7, 64, 256}) {
        std::array<TBGR, 256> pal{};
        for (int i = 0; i < count; ++i)
            pal[static_cast<size_t>(i)] =
                i % 5 == 4 ? pal[static_cast<size_t>(i - 1)] // equal entries: the lower index wins
                           : TBGR{static_cast<uint8_t>(rnd.Below(256)), static_cast<uint8_t>(rnd.Below(256)),
                                  static_cast<uint8_t>(rnd.Below(256))};
        TNearestColor nearest(pal.data(), count);
        for (int k = 0; k < 3000; ++k) {
            const TBGR c{static_cast<uint8_t>(rnd.Below(256)), static_cast<uint8_t>(rnd.Below(256)),
                         static_cast<uint8_t>(rnd.Below(256))};
            ASSERT_EQ(nearest.Find(c), NearestPaletteIndex(pal.data(), count, c));
            // The second lookup of the same colour must give the same index as the first.
            ASSERT_EQ(nearest.Find(c), NearestPaletteIndex(pal.data(), count, c)); // and again from the cache
        }
    }
}
