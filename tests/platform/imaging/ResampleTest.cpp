/*
 * Checks how TImageBitmap scales with ScaleTo, ScaleBy and ScaleWindowFrom. A double-precision
 * reference, built per axis by AxisWeights and combined by Reference, gives the wanted value of
 * each output channel, and ExpectLinearFilter holds every pixel of a result to it within one step.
 * Other tests cover exact small cases, unchanged and empty images, how sizes are rounded, refused
 * factors, palette input, windows against scaling then cropping, and agreement with ffmpeg's
 * scalers measured by PSNR.
 */
#include "platform/imaging/ImageBitmap.h"

#include "platform/core/Exceptions.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <utility>
#include <vector>

using namespace clipmint;
using testsupport::MakePicture;
using testsupport::Picture;

namespace {

// The source pixels along one side that output pixel i blends, with their weights, in double
// precision from the definition: enlarging (or keeping the size) interpolates between the two source
// centres around the output centre; shrinking spreads a triangle of half-width srcN / dstN source
// pixels, cut and normalised at the edges.
std::vector<std::pair<int, double>> AxisWeights(int srcN, int64_t dstN, int64_t i) {
    // scale is source pixels per output pixel; centre maps the middle of output pixel i into
    // source coordinates, where 0 is the middle of source pixel 0.
    const double scale = srcN / static_cast<double>(dstN);
    const double centre = (i + 0.5) * scale - 0.5;
    // Enlarging or keeping the size uses two taps. E.g. srcN 2, dstN 4, i 1: scale 0.5, centre 1.5
    // * 0.5 - 0.5 = 0.25, so pixel 0 gets 0.75 and pixel 1 gets 0.25. Centres past an edge clamp,
    // giving the edge pixel full weight.
    if (dstN >= srcN) {
        const double c = std::clamp(centre, 0.0, srcN - 1.0);
        const int i0 = static_cast<int>(c);
        // When c is the last pixel, both taps name srcN - 1 and the second has weight 0.
        return {{i0, 1 - (c - i0)}, {std::min(i0 + 1, srcN - 1), c - i0}};
    }
    std::vector<std::pair<int, double>> w;
    double sum = 0;
    // Shrinking: the weight falls from 1 at the centre to 0 at scale pixels away. E.g. srcN 9,
    // dstN 4, i 0: scale 2.25, centre 0.625, so pixels 0, 1 and 2 get 0.72, 0.83 and 0.39, and
    // pixel 3 gets none; dividing by their sum of 1.94 makes them add up to 1.
    for (int j = 0; j < srcN; ++j) {
        const double v = 1 - std::abs(j - centre) / scale;
        if (v > 0) {
            w.emplace_back(j, v);
            sum += v;
        }
    }
    for (auto& e : w)
        e.second /= sum;
    return w;
}

double Reference(const TImageBitmap& src, int channel, int64_t scaledW, int64_t scaledH, int64_t X,
                 int64_t Y) {
    double v = 0;
    // The filter is separable: each source pixel counts with the product of its row and column
    // weights. Channels 0 to 2 are blue, green and red as in TBGR, and 3 is alpha.
    for (const auto& [y, wy] : AxisWeights(src.Height(), scaledH, Y))
        for (const auto& [x, wx] : AxisWeights(src.Width(), scaledW, X)) {
            const TBGR c = src.Pixel(x, y);
            v += wx * wy * (channel == 0 ? c.b : channel == 1 ? c.g : channel == 2 ? c.r : src.Alpha(x, y));
        }
    return v;
}

// Checks every pixel of a w x h scaling of src (or of its window at left, top) against the reference.
void ExpectLinearFilter(const TImageBitmap& src, const TImageBitmap& out, int64_t scaledW, int64_t scaledH,
                        int left = 0, int top = 0) {
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            const int64_t X = x + left, Y = y + top;
            const TBGR c = out.Pixel(x, y);
            const int got[4] = {c.b, c.g, c.r, out.Alpha(x, y)};
            // Alpha is checked only when the source has it, and each channel may differ from the
            // unrounded reference by at most 1.
            for (int ch = 0; ch < (src.HasAlphaChannel() ? 4 : 3); ++ch) {
                double want = 0;
                // Window pixels outside the scaled picture must be black with alpha 255.
                if (X < scaledW && Y < scaledH && X >= 0 && Y >= 0)
                    want = Reference(src, ch, scaledW, scaledH, X, Y);
                else if (ch == 3)
                    want = 255;
                ASSERT_NEAR(got[ch], want, 1.0) << "pixel " << X << "," << Y << " channel " << ch;
            }
        }
}

} // namespace

TEST(Resample, ScaleToFollowsTheLinearFilter) {
    const struct {
        int sw, sh, dw, dh;
    } cases[] = {{3, 3, 7, 5},     {3, 3, 1, 1},    {1, 9, 1, 19},    {9, 1, 4, 1},
                 {9, 7, 4, 3},     {5, 5, 13, 2},   {64, 48, 37, 29}, {64, 48, 63, 47},
                 {40, 30, 40, 12}, {7, 50, 21, 50}, {60001, 2, 2, 1}};
    // The cases enlarge, shrink, do one on each axis, keep one side, and shrink 60001 columns to
    // 2, where the triangle of each output pixel reaches about 30000 source pixels each way.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " -> " + std::to_string(c.dw) + "x" +
                     std::to_string(c.dh));
        for (auto fmt : {TIEPixelFormat::ie24RGB, TIEPixelFormat::ie32RGB}) {
            TImageBitmap src = MakePicture(Picture::PhotoLike, c.sw, c.sh, 5, fmt);
            // Alpha varies with position, e.g. (1, 1) gets (37 + 91) % 256 = 128, so mixing up
            // neighbours would show.
            for (int y = 0; y < c.sh; ++y)
                for (int x = 0; x < c.sw; ++x)
                    src.SetAlpha(x, y, static_cast<uint8_t>((x * 37 + y * 91) % 256));
            TImageBitmap out = src;
            out.ScaleTo(c.dw, c.dh, TResampleFilter::rfFastLinear);
            ASSERT_EQ(out.Width(), c.dw);
            ASSERT_EQ(out.Height(), c.dh);
            EXPECT_EQ(out.PixelFormat(), fmt);
            ExpectLinearFilter(src, out, c.dw, c.dh);
        }
    }
}

TEST(Resample, ExactOnWeightsThatAreExact) {
    TImageBitmap src;
    src.Allocate(2, 1, TIEPixelFormat::ie24RGB);
    src.SetPixel(1, 0, TBGR{200, 100, 40});
    // Source pixel 0 keeps its state from Allocate, which the expectations take to be black. The
    // weights 0.25 and 0.75 times 200, 100 and 40 give whole numbers, so the expected values hold
    // whatever the rounding rule.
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
    img.ScaleTo(5, 3);
    EXPECT_EQ(img.ScanLine(0)[3], 77);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(img.Pixel(x, y), before.Pixel(x, y));
    TImageBitmap empty;
    // Scaling an empty image gives no picture at all, not a 10x10 one.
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
    // Sizes are the old size times the factor, rounded half to even: 5 x 0.5 = 2.5 gives 2, but 3
    // x 0.5 = 1.5 also gives 2; 7 x 1.5 = 10.5 gives 10; 3 x 0.1 = 0.3 gives 0, an empty image.
    for (const auto& c : cases) {
        TImageBitmap img = MakePicture(Picture::FlatAreas, c.w, c.h);
        img.ScaleBy(TResampleFilter::rfFastLinear, c.f);
        EXPECT_EQ(img.Width(), c.ew) << c.w << " x " << c.f;
        EXPECT_EQ(img.Height(), c.eh) << c.h << " x " << c.f;
    }
    for (double f :
         {1e9, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // A factor that is huge, negative, NaN or infinite must throw EOutOfRange and leave the
        // 4x4 picture as it was.
        TImageBitmap img = MakePicture(Picture::FlatAreas, 4, 4);
        EXPECT_THROW(img.ScaleBy(TResampleFilter::rfFastLinear, f), EOutOfRange) << f;
        EXPECT_EQ(img.Width(), 4);
    }
}

TEST(Resample, PalettedImagesComeOutTrueColour) {
    TImageBitmap img;
    img.Allocate(2, 2, TIEPixelFormat::ie8p);
    img.SetPaletteEntry(1, TBGR{255, 255, 255});
    // Sets pixel (1, 1) to index 1; the other pixels keep index 0, which the expectations take as
    // black.
    img.ScanLine(1)[1] = 1;
    // Enlarging 2x2 to 4x4 maps output 3 to source 1.25, clamped to 1, and output 0 to -0.25,
    // clamped to 0, so the corners copy the source corners exactly.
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
                 {3.0, -2, -1, 8, 6}, {1.5, 20, 12, 10, 10}, {4.0, 0, 0, 1, 1},
                 {1.0, 0, 0, 13, 9},  {1.0, 3, 2, 7, 5},     {1.0, -2, -1, 18, 12}};
    TImageBitmap src = MakePicture(Picture::PhotoLike, 13, 9, 8, TIEPixelFormat::ie32RGB);
    // One pixel with alpha 10 makes the alpha comparison below depend on the filter.
    src.SetAlpha(4, 4, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.f) + " window " + std::to_string(c.left) + "," + std::to_string(c.top));
        TImageBitmap scaled = src;
        scaled.ScaleBy(TResampleFilter::rfFastLinear, c.f);
        TImageBitmap crop;
        // CopyRectFrom takes inclusive corners, hence the - 1; a window at a negative offset, or
        // one running past the scaled picture, takes in area outside it.
        crop.CopyRectFrom(scaled, c.left, c.top, c.left + c.w - 1, c.top + c.h - 1);
        // These two fills cover the columns and rows of the crop that lie beyond the scaled
        // picture; the window must come out the same there.
        crop.FillArea(scaled.Width() - c.left, 0, c.w - 1, c.h - 1);
        crop.FillArea(0, scaled.Height() - c.top, c.w - 1, c.h - 1);
        TImageBitmap window;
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
    // The window's origin (25000, 14000) lies inside the 51200x28800 scaled picture with room for
    // 32x24, so every pixel is checked against the reference and none against the fill.
    window.ScaleWindowFrom(src, 80.0, 25000, 14000, 32, 24);
    ExpectLinearFilter(src, window, 51200, 28800, 25000, 14000);
    // A factor of 1e7 must be refused even for a 4x4 window.
    EXPECT_THROW(window.ScaleWindowFrom(src, 1e7, 0, 0, 4, 4), EOutOfRange);
}

namespace {

// A grey picture full of detail that aliases when sampled: rings whose spacing shrinks outwards, fine
// stripes and a soft gradient.
TImageBitmap DetailPicture(int w, int h) {
    TImageBitmap img;
    img.Allocate(w, h, TIEPixelFormat::ie24RGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rings come from the cosine of the squared distance times 0.0025, so they narrow
            // outwards. The left quarter is a checker of cells 2 columns wide and 3 rows tall,
            // alternating 220 and 30. A ramp of 0.05 per column from the middle is added before
            // clamping to 0..255.
            const double dx = x - w / 2.0, dy = y - h / 2.0;
            double v = 128 + 90 * std::cos((dx * dx + dy * dy) * 0.0025);
            if (x < w / 4)
                v = (x / 2 + y / 3) % 2 ? 220 : 30;
            v = std::clamp(v + (x - w / 2) * 0.05, 0.0, 255.0);
            const auto g = static_cast<uint8_t>(std::lround(v));
            img.SetPixel(x, y, TBGR{g, g, g});
        }
    return img;
}

std::string GreyBytes(const TImageBitmap& img) {
    std::string bytes;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            bytes.push_back(static_cast<char>(img.Pixel(x, y).g));
    return bytes;
}

// The picture scaled by the ffmpeg tool's scaler with the given flags, as grey bytes.
std::string FfmpegScaled(const testsupport::TempDir& dir, const TImageBitmap& img, int w, int h,
                         const std::string& flags) {
    // Outputs are named after the flags, so results for different flags never share a file;
    // in.gray is rewritten on every call.
    const std::string in = dir.file("in.gray"), out = dir.file("out-" + flags + ".gray");
    std::ofstream(in, std::ios::binary) << GreyBytes(img);
    // Raw 8-bit grey frames go in and come out; stderr joins the output so that a failure message
    // can show it.
    const auto r = testsupport::Run(
        "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt gray -s " + std::to_string(img.Width()) + "x" +
        std::to_string(img.Height()) + " -i '" + in + "' -vf scale=" + std::to_string(w) + ":" +
        std::to_string(h) + ":flags=" + flags + " -f rawvideo -pix_fmt gray '" + out + "' 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return testsupport::ReadFile(out);
}

double Psnr(const std::string& a, const std::string& b) {
    EXPECT_EQ(a.size(), b.size());
    double se = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const double d = static_cast<uint8_t>(a[i]) - static_cast<double>(static_cast<uint8_t>(b[i]));
        se += d * d;
    }
    // Mean squared error over all bytes; identical inputs give 99 dB instead of dividing by zero.
    // If the sizes differ, the failure is recorded and only the common bytes are summed.
    return se == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / (se / static_cast<double>(a.size())));
}

} // namespace

// Shrinking must average what each output pixel covers, as a real downscaler does: judged against the
// ffmpeg tool's lanczos scaler, our result must be as close as its own bilinear scaler comes (plain
// two-point sampling falls far behind on this picture). Enlarging must match its bilinear scaler.
TEST(Resample, ScalingAgreesWithTheFfmpegScaler) {
    const testsupport::TempDir dir;
    const TImageBitmap src = DetailPicture(640, 360);
    const struct { int w, h; } shrinks[] = {{240, 135}, {480, 270}, {160, 90}, {600, 100}};
    for (const auto& c : shrinks) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        TImageBitmap ours = src;
        ours.ScaleTo(c.w, c.h);
        const std::string lanczos = FfmpegScaled(dir, src, c.w, c.h, "lanczos+accurate_rnd");
        const double oursDb = Psnr(GreyBytes(ours), lanczos);
        const double theirsDb = Psnr(FfmpegScaled(dir, src, c.w, c.h, "bilinear+accurate_rnd"), lanczos);
        // Ours may fall at most one decibel below ffmpeg's bilinear scaler.
        EXPECT_GE(oursDb, theirsDb - 1.0)
            << "ours " << oursDb << " dB, ffmpeg bilinear " << theirsDb << " dB";
    }
    // Enlarging is checked on a shrunk copy, straight against ffmpeg's bilinear scaler, at 40 dB
    // or better.
    TImageBitmap small = src;
    small.ScaleTo(160, 90);
    TImageBitmap big = small;
    big.ScaleTo(480, 270);
    EXPECT_GE(Psnr(GreyBytes(big), FfmpegScaled(dir, small, 480, 270, "bilinear+accurate_rnd")), 40.0);
}

// Keeping one side's size copies along it: the other side's filter alone decides.
TEST(Resample, KeepingASideCopiesAlongIt) {
    const TImageBitmap src = MakePicture(Picture::PhotoLike, 40, 30, 4);
    TImageBitmap rows = src;
    // Only the height changes in rows and only the width in cols. Each must equal scaling that
    // single column or row on its own, so nothing blends across the kept side.
    rows.ScaleTo(40, 11);
    TImageBitmap cols = src;
    cols.ScaleTo(17, 30);
    for (int x = 0; x < 40; ++x) {
        TImageBitmap column;
        // Inclusive corners: column x, rows 0 to 29.
        column.CopyRectFrom(src, x, 0, x, 29);
        column.ScaleTo(1, 11);
        for (int y = 0; y < 11; ++y)
            ASSERT_EQ(rows.Pixel(x, y), column.Pixel(0, y)) << x << "," << y;
    }
    for (int y = 0; y < 30; ++y) {
        TImageBitmap row;
        row.CopyRectFrom(src, 0, y, 39, y);
        row.ScaleTo(17, 1);
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(cols.Pixel(x, y), row.Pixel(x, 0)) << x << "," << y;
    }
}
