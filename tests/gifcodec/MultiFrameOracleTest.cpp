// Multi-frame files assembled from imported 8-bit bitmaps, read back by giflib and ImageMagick.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <tuple>

#include "gifcodec/FrameOptimizer.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/gifcodec/GiflibFile.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;

namespace {

// One frame's size, placement, palette size, delay and transparency; the test uses it both to
// build the frame and as the value every reader must report back.
struct FrameSpec {
    int w, h, left, top, colors, delay, transparent; // transparent index or -1
};

// Builds a palette of `colors` random RGB entries, then fills the pixels row by row with random
// indices below `colors`; `colors` must be at least 1 because indices are taken modulo it. Drawing
// the palette first and the pixels after keeps the picture fixed for a given seed.
TBitmap RandomBitmap(const FrameSpec& s, std::mt19937& rng) {
    TBitmap b(s.w, s.h, TPixelFormat::pf8bit);
    TPalette pal;
    for (int i = 0; i < s.colors; ++i)
        pal.push_back(
            {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), 0});
    b.SetPalette(pal);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            b.ScanLine(y)[x] = static_cast<uint8_t>(rng() % static_cast<unsigned>(s.colors));
    return b;
}

// Packs a colour as 0xRRGGBB, e.g. r=1, g=2, b=3 gives 0x010203, the form the giflib pixels are
// compared in.
uint32_t Rgb(TColor c) {
    return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

} // namespace

TEST(MultiFrameOracle, GiflibAndImageMagickReadWhatWeWrote) {
    // The first and third frames cover 40 x 30, which gives the expected screen size. The second
    // frame is offset to (5,9) and has a transparent index. The last is one pixel in the
    // bottom-right corner with delay 0. Palette sizes of 5 and 130 are not powers of two.
    const std::vector<FrameSpec> specs = {{40, 30, 0, 0, 256, 10, -1},
                                          {13, 7, 5, 9, 5, 25, 2},
                                          {40, 30, 0, 0, 130, 7, -1},
                                          {1, 1, 39, 29, 2, 0, 1}};
    // A fixed seed gives the same pixels on every run.
    std::mt19937 rng(42);
    TGIFImage image;
    for (size_t i = 0; i < specs.size(); ++i) {
        const FrameSpec& s = specs[i];
        TGIFSubImage& f = image.FrameAt(image.AddFrame(RandomBitmap(s, rng)));
        f.SetFrameLeft(s.left);
        f.SetFrameTop(s.top);
        // Only the first frame gets the loop extension; every reader is then expected to report
        // loop count 0.
        if (i == 0)
            f.Extensions().AppendItem(std::make_unique<TGIFAppExtNSLoop>(f));
        auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
        gce->SetFrameDelay(static_cast<uint16_t>(s.delay));
        // Frames with -1 get no transparency, and giflib must then report -1 for them.
        if (s.transparent >= 0) {
            gce->SetTransparentFlag(true);
            gce->SetTransparentIndex(static_cast<uint8_t>(s.transparent));
        }
        f.Extensions().AppendItem(std::move(gce));
    }
    testsupport::TempDir dir;
    const std::string path = dir.file("multi.gif");
    image.SaveToFile(path);
    const std::string data = testsupport::ReadFile(path);
    const std::vector<uint8_t> bytes(data.begin(), data.end());

    const giflibtest::SlurpedFile g = giflibtest::SlurpWithGiflib(bytes);
    ASSERT_EQ(g.error, "");
    EXPECT_EQ(g.version, "89a");
    EXPECT_EQ(g.screenWidth, 40);
    EXPECT_EQ(g.screenHeight, 30);
    // No global map is expected; each frame's palette is expected to travel as its own local map.
    EXPECT_FALSE(g.hasGlobalMap);
    EXPECT_EQ(g.loopCount, 0);
    ASSERT_EQ(g.frames.size(), specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
        const FrameSpec& s = specs[i];
        const giflibtest::SlurpedFrame& f = g.frames[i];
        // Pixels are checked against the frame as it is held in the image, through its local map,
        // rather than against the random bitmap.
        TGIFSubImage& ours = image.FrameAt(static_cast<int>(i));
        EXPECT_EQ(f.left, s.left);
        EXPECT_EQ(f.top, s.top);
        EXPECT_EQ(f.width, s.w);
        EXPECT_EQ(f.height, s.h);
        EXPECT_EQ(f.delay, s.delay);
        EXPECT_EQ(f.transparent, s.transparent);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                ASSERT_EQ(f.rgb[static_cast<size_t>(y * s.w + x)],
                          Rgb(ours.LocalColorMap().ColorAt(ours.PixelAt(x, y))))
                    << "frame " << i << " at " << x << "," << y;
    }

    // ImageMagick: the same frames, geometries and delays, and the loop count.
    const auto im = testsupport::Run("identify -format '%T %wx%h%X%Y;' '" + path + "' 2>&1");
    // `%T` is the delay and `%X%Y` the signed offsets, so the second spec must read "25
    // 13x7+5+9;".
    ASSERT_EQ(im.exitCode, 0) << im.output;
    std::ostringstream expected;
    for (const FrameSpec& s : specs)
        expected << s.delay << " " << s.w << "x" << s.h << "+" << s.left << "+" << s.top << ";";
    EXPECT_EQ(im.output, expected.str());
    // `grep -c` counts one "Iterations: 0" line per frame, so four frames give "4\n".
    const auto verbose =
        testsupport::Run("identify -verbose '" + path + "' 2>/dev/null | grep -c 'Iterations: 0'");
    EXPECT_EQ(verbose.output, std::to_string(specs.size()) + "\n");

    // ffmpeg decodes every frame as well.
    const auto ff = testsupport::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                     "stream=nb_read_frames -of csv=p=0 '" +
                                     path + "' 2>&1");
    // `nb_read_frames` counts the frames ffprobe actually decoded.
    EXPECT_EQ(ff.output, std::to_string(specs.size()) + "\n");
}

TEST(MultiFrameOracle, EmptyFramesBesideFramesWithPixelsAreRead) {
    // Empty frames before, between and after two frames with pixels write none of their own image;
    // every reader opens the file and finds the two pictures, saved as built or after the converter's
    // optimisation.
    using Frame = std::tuple<int, int, uint8_t>; // width, height, colour index
    // A zero width or height makes a frame empty: its pixel buffer of w*h bytes is empty. Only the
    // two 6 x 4 frames, with colour indices 1 and 2, hold pixels.
    const std::vector<Frame> frames = {{0, 0, 0}, {6, 4, 1}, {4, 0, 0}, {6, 4, 2}, {0, 4, 0}};
    // The same checks run on the file as built and after optimisation.
    for (const bool optimize : {false, true}) {
        SCOPED_TRACE(optimize ? "optimized" : "as built");
        TGIFImage image;
        for (const auto& [w, h, colour] : frames) {
            TGIFSubImage& f =
                giftest::AddRawFrame(image, w, h, giftest::Bytes(static_cast<size_t>(w * h), colour), 4);
            auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
            gce->SetFrameDelay(10);
            f.Extensions().AppendItem(std::move(gce));
        }
        // The loop extension goes in at position 0, ahead of the first frame's graphic control
        // extension, even though that frame is empty.
        image.FrameAt(0).Extensions().InsertItem(0, std::make_unique<TGIFAppExtNSLoop>(image.FrameAt(0)));
        if (optimize)
            image.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables,
                                 plTrueColor);
        testsupport::TempDir dir;
        const std::string path = dir.file("gaps.gif");
        image.SaveToFile(path);
        const std::string data = testsupport::ReadFile(path);

        const giflibtest::SlurpedFile g =
            giflibtest::SlurpWithGiflib(giftest::Bytes(data.begin(), data.end()));
        EXPECT_EQ(g.error, "");
        EXPECT_EQ(g.frames.size(), 2u);
        EXPECT_EQ(g.loopCount, 0);
        const auto im = testsupport::Run("identify -format '%wx%h%X%Y;' '" + path + "' 2>&1");
        // The empty frames leave no entry, so only the two 6 x 4 pictures at +0+0 are listed.
        EXPECT_EQ(im.output, "6x4+0+0;6x4+0+0;");
        const auto gs = testsupport::Run("gifsicle --info '" + path + "' 2>&1");
        EXPECT_EQ(gs.exitCode, 0) << gs.output;
        // gifsicle's summary must count exactly the two frames with pixels.
        EXPECT_NE(gs.output.find(" 2 images"), std::string::npos) << gs.output;
        const auto ff = testsupport::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                         "stream=nb_read_frames -of csv=p=0 '" +
                                         path + "' 2>&1");
        EXPECT_EQ(ff.output, "2\n");
    }
}
