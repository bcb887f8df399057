// True-colour pictures imported through every palette method and dither kind, written as GIF files
// and read back by giflib and ImageMagick, decoders nobody here wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "gifcodec/ColorReduction.h"
#include "gifcodec/Dib.h"
#include "gifcodec/GifImage.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibFile.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;

namespace {

// Both pictures measure 48 x 32 = 1536 pixels.
constexpr int kWidth = 48;
constexpr int kHeight = 32;

// A smooth colourful picture away from the extremes, so that error diffusion has room either way.
TBitmap ColourPicture() {
    // Red runs 30 to 218, green 40 to 195 and blue 200 down to 75 across the grid, so no channel
    // reaches 0 or 255.
    TBitmap b(kWidth, kHeight, TPixelFormat::pf24bit);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            b.SetPixel(x, y,
                       RGBColor(static_cast<uint8_t>(30 + x * 4), static_cast<uint8_t>(40 + y * 5),
                                static_cast<uint8_t>(200 - x * 2 - y)));
    return b;
}

TBitmap GreyPicture() {
    TBitmap b(kWidth, kHeight, TPixelFormat::pf24bit);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Grey rises from 20 to 235 along 3x + 2y and wraps back to 20 every 216 steps, so the
            // picture also has sharp edges.
            const auto v = static_cast<uint8_t>(20 + (x * 3 + y * 2) % 216);
            b.SetPixel(x, y, RGBColor(v, v, v));
        }
    return b;
}

// The palette the method gives for this picture.
TPalette MethodPalette(uint8_t method, const TBitmap& picture) {
    TBitmap work(picture);
    switch (method) {
    case plSystem20:
        return SystemDefaultPalette();
    case plHalftone:
        return ScreenHalftonePalette();
    case plGray4:
        return GreyPalette4();
    case plBlackWhite:
        return BlackWhitePalette();
    case plGray256:
        return GreyPalette256();
    case plWeb216:
        return WebPalette216();
    case plOctree:
        return OctreePaletteFromBitmap(work, 256, 8, false);
    // plOctreeSystem and any other value land here; it differs from plOctree only in the last
    // argument.
    default:
        return OctreePaletteFromBitmap(work, 256, 8, true);
    }
}

struct Mean {
    double r = 0, g = 0, b = 0;
};
// Averages each channel of 0xRRGGBB pixels; an empty list gives NaN means, which fail any
// EXPECT_NEAR.
Mean MeanOf(const std::vector<uint32_t>& rgb) {
    Mean m;
    for (uint32_t c : rgb) {
        m.r += (c >> 16) & 0xFF;
        m.g += (c >> 8) & 0xFF;
        m.b += c & 0xFF;
    }
    const double n = static_cast<double>(rgb.size());
    return {m.r / n, m.g / n, m.b / n};
}
// Packs pixels row by row into 0xRRGGBB, the same order and layout as the decoders' output.
std::vector<uint32_t> PixelsOf(const TBitmap& b) {
    std::vector<uint32_t> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TColor c = b.Pixel(x, y);
            out.push_back((uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c));
        }
    return out;
}

// The first frame as ImageMagick decodes it, 0xRRGGBB a pixel.
std::vector<uint32_t> DecodeWithImageMagick(const std::string& path) {
    // "[0]" selects the first frame and rgb:- writes raw bytes, three per pixel, to standard
    // output; a failed run returns an empty list, which cannot equal giflib's pixels.
    const auto r = testsupport::Run("convert '" + path + "[0]' -depth 8 rgb:- 2>/dev/null");
    std::vector<uint32_t> out;
    if (r.exitCode != 0)
        return out;
    // A trailing group of fewer than three bytes is dropped.
    for (size_t i = 0; i + 2 < r.output.size(); i += 3)
        out.push_back((uint32_t{static_cast<uint8_t>(r.output[i])} << 16) |
                      (uint32_t{static_cast<uint8_t>(r.output[i + 1])} << 8) |
                      static_cast<uint8_t>(r.output[i + 2]));
    return out;
}

// Raw palette method and dither kind; CaseName uses them directly as indexes into its name tables.
struct Case {
    uint8_t method;
    uint8_t kind;
};

class TrueColorImport : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(TrueColorImport, DecodersReadThePaletteTheMethodGives) {
    const auto [method, kind] = GetParam();
    // Grey methods get the grey picture, so their palettes can match it.
    const bool greyMethod = method == plGray4 || method == plBlackWhite || method == plGray256;
    const TBitmap picture = greyMethod ? GreyPicture() : ColourPicture();
    const TPalette palette = MethodPalette(method, picture);

    TGIFImage image;
    image.PaletteMethod = method;
    image.DitherKind = kind;
    // The parity of method + kind picks the encoder, so neighbouring kinds for one method use
    // different encoders and both encoders run over every method.
    image.EncoderKind = (method + kind) % 2 == 0 ? ekRunLength : ekLZW;
    image.AddFrame(picture);
    TMemoryStream ms;
    image.SaveToStream(ms);
    const std::vector<uint8_t> file = ms.Bytes();

    const auto slurped = giflibtest::SlurpWithGiflib(file);
    ASSERT_EQ(slurped.error, "");
    ASSERT_EQ(slurped.frames.size(), 1u);
    const auto& frame = slurped.frames[0];
    // giflib sees a 256-entry local table for every method, including those whose palette is
    // smaller.
    EXPECT_EQ(frame.localColors, 256);
    // Every pixel is an entry of the method's palette, at the index the reduction chose.
    TGIFSubImage& ours = image.FrameAt(0);
    for (size_t i = 0; i < frame.indexes.size(); ++i) {
        const int index = frame.indexes[i];
        ASSERT_LT(static_cast<size_t>(index), palette.size()) << i;
        // The index giflib decoded equals the one the reduction stored, so encoding and decoding
        // keep every index.
        ASSERT_EQ(index, ours.FramePixels()[i]) << i;
        const TPaletteEntry& e = palette[static_cast<size_t>(index)];
        ASSERT_EQ(frame.rgb[i], (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue) << i;
    }

    testsupport::TempDir dir;
    const std::string path = dir.file("reduced.gif");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // ImageMagick, a second decoder, must agree with giflib pixel for pixel.
    EXPECT_EQ(DecodeWithImageMagick(path), frame.rgb);

    // Error diffusion keeps the picture's mean colour; the nearest colour alone need not.
    if (kind != dtClosest) {
        const Mean want = MeanOf(PixelsOf(picture)), got = MeanOf(frame.rgb);
        // Two-colour black and white strays further from the mean, so it gets 6 per channel
        // instead of 3.
        const double tolerance = method == plBlackWhite ? 6.0 : 3.0;
        EXPECT_NEAR(got.r, want.r, tolerance);
        EXPECT_NEAR(got.g, want.g, tolerance);
        EXPECT_NEAR(got.b, want.b, tolerance);
    }
}

std::vector<Case> AllMethodsAndKinds() {
    std::vector<Case> cases;
    // Every method from plSystem20 to plOctreeSystem paired with every kind from dtClosest to
    // dtBurkes.
    for (int method = plSystem20; method <= plOctreeSystem; ++method)
        for (int kind = dtClosest; kind <= dtBurkes; ++kind)
            cases.push_back({static_cast<uint8_t>(method), static_cast<uint8_t>(kind)});
    return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    // Both tables are indexed by the raw enum values, so their order must follow the enums'
    // numbering.
    static const char* const kMethods[] = {"TrueColor", "System20", "Halftone", "Gray4",       "BlackWhite",
                                           "Gray256",   "Web216",   "Octree",   "OctreeSystem"};
    static const char* const kKinds[] = {"Closest",           "FloydSteinberg", "Stucki", "Sierra",
                                         "JarvisJudiceNinke", "StevensonArce",  "Burkes"};
    return std::string(kMethods[info.param.method]) + "_" + kKinds[info.param.kind];
}

INSTANTIATE_TEST_SUITE_P(MethodsAndKinds, TrueColorImport, testing::ValuesIn(AllMethodsAndKinds()), CaseName);

TEST(TrueColorImport, ExactColoursAndRefusedReductions) {
    TGIFImage image;
    image.PaletteMethod = plTrueColor;
    // Three pixels with two distinct colours; the colour first met at pixel 1 ends up at index 1
    // of the two-entry map.
    TBitmap two(3, 1, TPixelFormat::pf24bit);
    two.SetPixel(0, 0, RGBColor(9, 8, 7));
    two.SetPixel(1, 0, RGBColor(1, 2, 3));
    two.SetPixel(2, 0, RGBColor(9, 8, 7));
    TGIFSubImage& f = image.FrameAt(image.AddFrame(two));
    ASSERT_EQ(f.LocalColorMap().Count(), 2);
    EXPECT_EQ(f.LocalColorMap().ColorAt(1), RGBColor(1, 2, 3));
    // Importing leaves the caller's bitmap in 24-bit form.
    EXPECT_EQ(two.PixelFormat(), TPixelFormat::pf24bit);

    // The import passes no palette: plGiven, like an unknown method or dither kind, reduces to
    // nothing, and the frame is refused.
    for (auto [method, kind] : {std::pair{plGiven, dtClosest}, std::pair{TGIFPaletteMethod(10), dtClosest},
                                std::pair{plWeb216, TGIFDitherKind(9)}}) {
        image.PaletteMethod = method;
        image.DitherKind = kind;
        EXPECT_THROW(image.AddFrame(two), Exception);
    }
    // No refused AddFrame adds a frame, so only the first one remains.
    EXPECT_EQ(image.FrameCount(), 1);
}
