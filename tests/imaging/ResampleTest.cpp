/*
 * Checks the bitmap's resampling against an independent bilinear reference: whole-image ScaleTo
 * and ScaleBy, the size ScaleBy picks, paletted input, and ScaleWindowFrom, which must give the
 * same pixels as scaling everything and then cropping. Reference and ExpectBilinear do the
 * checking for the general cases, while a few small tests pin exact values whose weights are
 * exact.
 */
#include "platform/imaging/ImageBitmap.h"

#include "platform/core/Exceptions.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace clipmint;
using testsupport::MakePicture;
using testsupport::Picture;

namespace {

// Bilinear interpolation on pixel centres, in double precision, straight from the definition.
double Reference(const TImageBitmap& src, int channel, double sx, double sy) {
    // Channels are numbered blue, green, red, alpha, matching the order of the got array in
    // ExpectBilinear.
    auto sample = [&](int x, int y) {
        const TBGR c = src.Pixel(x, y);
        return channel == 0 ? c.b : channel == 1 ? c.g : channel == 2 ? c.r : src.Alpha(x, y);
    };
    // Clamping the source coordinate makes edge pixels repeat outwards, so a centre that maps
    // before the first pixel (for example -0.25) reads pixel 0 alone.
    sx = std::clamp(sx, 0.0, src.Width() - 1.0);
    sy = std::clamp(sy, 0.0, src.Height() - 1.0);
    const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
    // On the last row or column x1 equals x0, so the fraction has no effect there and the edge
    // pixel is returned unchanged.
    const int x1 = std::min(x0 + 1, src.Width() - 1), y1 = std::min(y0 + 1, src.Height() - 1);
    const double fx = sx - x0, fy = sy - y0;
    const double top = sample(x0, y0) * (1 - fx) + sample(x1, y0) * fx;
    const double bottom = sample(x0, y1) * (1 - fx) + sample(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Checks every pixel of a w x h scaling of src (or of its window at left, top) against the reference.
void ExpectBilinear(const TImageBitmap& src, const TImageBitmap& out, int64_t scaledW, int64_t scaledH,
                    int left = 0, int top = 0) {
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            // X and Y are positions in the full scaled image; for a window they are offset by its
            // left and top, which may be negative.
            const int64_t X = x + left, Y = y + top;
            const TBGR c = out.Pixel(x, y);
            const int got[4] = {c.b, c.g, c.r, out.Alpha(x, y)};
            // Alpha is checked only when the source has an alpha channel; otherwise only the three
            // colour channels are compared.
            for (int ch = 0; ch < (src.HasAlphaChannel() ? 4 : 3); ++ch) {
                double want = 0;
                // Pixels of a window that fall outside the scaled image are expected to be black
                // with opaque alpha. Inside, output centre X maps to source (X + 0.5) * srcW /
                // scaledW - 0.5; for 3 to 7 pixels, X = 0 maps to 0.5 * 3 / 7 - 0.5, about -0.29,
                // which clamps to 0.
                if (X < scaledW && Y < scaledH && X >= 0 && Y >= 0)
                    want = Reference(src, ch, (X + 0.5) * src.Width() / static_cast<double>(scaledW) - 0.5,
                                     (Y + 0.5) * src.Height() / static_cast<double>(scaledH) - 0.5);
                else if (ch == 3)
                    want = 255;
                // A tolerance of one level allows for rounding the interpolated value to an
                // integer.
                ASSERT_NEAR(got[ch], want, 1.0) << "pixel " << X << "," << Y << " channel " << ch;
            }
        }
}

} // namespace

TEST(Resample, ScaleToFollowsBilinearOnPixelCentres) {
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{3, 3, 7, 5}, {3, 3, 1, 1},  {1, 9, 1, 19},   {9, 1, 4, 1},
                 {9, 7, 4, 3}, {5, 5, 13, 2}, {64, 48, 37, 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " + std::to_string(c.dw) + "x" +
                     std::to_string(c.dh));
        for (auto fmt : {TIEPixelFormat::ie24RGB, TIEPixelFormat::ie32RGB}) {
            TImageBitmap src = MakePicture(Picture::PhotoLike, c.sw, c.sh, 5, fmt);
            // Alpha is set on every case, with a per-pixel pattern so interpolation of the alpha
            // channel is checked with varied values.
            for (int y = 0; y < c.sh; ++y)
                for (int x = 0; x < c.sw; ++x)
                    src.SetAlpha(x, y, static_cast<uint8_t>((x * 37 + y * 91) % 256));
            // Scaling a copy keeps src intact for the reference comparison.
            TImageBitmap out = src;
            out.ScaleTo(c.dw, c.dh, TResampleFilter::rfFastLinear);
            ASSERT_EQ(out.Width(), c.dw);
            ASSERT_EQ(out.Height(), c.dh);
            EXPECT_EQ(out.PixelFormat(), fmt);
            ExpectBilinear(src, out, c.dw, c.dh);
        }
    }
}

TEST(Resample, ExactOnWeightsThatAreExact) {
    TImageBitmap src;
    src.Allocate(2, 1, TIEPixelFormat::ie24RGB);
    src.SetPixel(1, 0, TBGR{200, 100, 40});
    // Going from 2 to 4 pixels, output centres map to -0.25, 0.25, 0.75 and 1.25. With pixel 0
    // black and pixel 1 at 200, the interior weights give 0.25 * 200 = 50 and 0.75 * 200 = 150
    // exactly.
    src.ScaleTo(4, 1);
    // Centres at source 0 (clamped), 0.25, 0.75 and 1 (clamped).
    EXPECT_EQ(src.Pixel(0, 0), (TBGR{0, 0, 0}));
    EXPECT_EQ(src.Pixel(1, 0), (TBGR{50, 25, 10}));
    EXPECT_EQ(src.Pixel(2, 0), (TBGR{150, 75, 30}));
    EXPECT_EQ(src.Pixel(3, 0), (TBGR{200, 100, 40}));
}

TEST(Resample, SameSizeOrEmptyIsUnchanged) {
    TImageBitmap img = MakePicture(Picture::PhotoLike, 5, 3, 2, TIEPixelFormat::ie32RGB);
    img.ScanLine(0)[3] = 77; // even the spare byte stays
    const TImageBitmap before = img;
    // Scaling to the current size must leave every byte alone, including the unused fourth byte of
    // a 32-bit pixel.
    img.ScaleTo(5, 3);
    EXPECT_EQ(img.ScanLine(0)[3], 77);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(img.Pixel(x, y), before.Pixel(x, y));
    TImageBitmap empty;
    // Scaling an empty bitmap, by size or by factor, leaves it empty.
    empty.ScaleTo(10, 10);
    EXPECT_TRUE(empty.IsEmpty());
    empty.ScaleBy(TResampleFilter::rfFastLinear, 3.0);
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(Resample, ScaleBySizesRoundHalvesToEven) {
    const struct {
        int w, h;
        double f;
        int ew, eh;
    } cases[] = {{5, 3, 0.5, 2, 2},
                 {7, 3, 1.5, 10, 4},
                 {640, 360, 0.75, 480, 270},
                 {3, 3, 0.1, 0, 0},
                 {2, 2, 1.0, 2, 2}};
    for (const auto& c : cases) {
        TImageBitmap img = MakePicture(Picture::FlatAreas, c.w, c.h);
        img.ScaleBy(TResampleFilter::rfFastLinear, c.f);
        EXPECT_EQ(img.Width(), c.ew) << c.w << " x " << c.f;
        EXPECT_EQ(img.Height(), c.eh) << c.h << " x " << c.f;
    }
    // Factors that are too large, negative, NaN or infinite must throw EOutOfRange and leave the
    // width at 4.
    for (double f :
         {1e9, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        TImageBitmap img = MakePicture(Picture::FlatAreas, 4, 4);
        EXPECT_THROW(img.ScaleBy(TResampleFilter::rfFastLinear, f), EOutOfRange) << f;
        EXPECT_EQ(img.Width(), 4);
    }
}

TEST(Resample, PalettedImagesComeOutTrueColour) {
    TImageBitmap img;
    img.Allocate(2, 2, TIEPixelFormat::ie8p);
    img.SetPaletteEntry(1, TBGR{255, 255, 255});
    img.ScanLine(1)[1] = 1;
    // The white pixel at index (1,1) maps to output (3,3) through a clamped centre, and (0,0)
    // reads palette entry 0.
    img.ScaleTo(4, 4);
    EXPECT_EQ(img.PixelFormat(), TIEPixelFormat::ie24RGB);
    EXPECT_EQ(img.Pixel(3, 3), (TBGR{255, 255, 255}));
    EXPECT_EQ(img.Pixel(0, 0), (TBGR{0, 0, 0}));
}

// The crop mode's window must hold exactly what scaling the whole picture and cutting it would.
TEST(Resample, WindowEqualsScaleThenCrop) {
    const struct {
        double f;
        int left, top, w, h;
    } cases[] = {{2.0, 3, 2, 10, 7},  {1.37, 0, 0, 15, 11},  {0.6, 2, 1, 9, 9},
                 {3.0, -2, -1, 8, 6}, {1.5, 20, 12, 10, 10}, {4.0, 0, 0, 1, 1}};
    TImageBitmap src = MakePicture(Picture::PhotoLike, 13, 9, 8, TIEPixelFormat::ie32RGB);
    src.SetAlpha(4, 4, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.f) + " window " + std::to_string(c.left) + "," + std::to_string(c.top));
        TImageBitmap scaled = src;
        scaled.ScaleBy(TResampleFilter::rfFastLinear, c.f);
        TImageBitmap crop;
        // CopyRectFrom takes inclusive right and bottom edges, hence the minus one. The two
        // FillArea calls cover columns and rows of the window that lie past the scaled image.
        crop.CopyRectFrom(scaled, c.left, c.top, c.left + c.w - 1, c.top + c.h - 1);
        crop.FillArea(scaled.Width() - c.left, 0, c.w - 1, c.h - 1);
        crop.FillArea(0, scaled.Height() - c.top, c.w - 1, c.h - 1);
        TImageBitmap window;
        // In the case with factor 1.5 at 20,12 the scaled image is 20 by 14, so the whole window
        // lies outside it and the crop is entirely fill.
        window.ScaleWindowFrom(src, c.f, c.left, c.top, c.w, c.h);
        ASSERT_EQ(window.Width(), c.w);
        ASSERT_EQ(window.Height(), c.h);
        ASSERT_EQ(window.PixelFormat(), crop.PixelFormat());
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                ASSERT_EQ(window.Pixel(x, y), crop.Pixel(x, y)) << x << "," << y;
                ASSERT_EQ(window.Alpha(x, y), crop.Alpha(x, y)) << x << "," << y;
            }
    }
}

TEST(Resample, WindowOfAHugeScalingNeedsNoHugeImage) {
    // 640x360 at 80x is 51200x28800 pixels (over 5 GB at 32 bits); only the window is made.
    const TImageBitmap src = MakePicture(Picture::PhotoLike, 640, 360, 3, TIEPixelFormat::ie32RGB);
    TImageBitmap window;
    // At 80 times the scaled image would be 640 * 80 = 51200 by 360 * 80 = 28800, and the window
    // at 25000,14000 lies well inside it.
    window.ScaleWindowFrom(src, 80.0, 25000, 14000, 32, 24);
    ExpectBilinear(src, window, 51200, 28800, 25000, 14000);
    // A factor of 1e7 is refused with EOutOfRange, even though the window is only 4 by 4.
    EXPECT_THROW(window.ScaleWindowFrom(src, 1e7, 0, 0, 4, 4), EOutOfRange);
}
