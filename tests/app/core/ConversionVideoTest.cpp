// The conversion end to end on videos made by the ffmpeg tool and decoded by FFmpeg: the GIF written
// is read back by giflib and ImageMagick, neither of them ours.
#include "app/core/Conversion.h"
#include "app/core/VideoNavigation.h"
#include "platform/media/CodecLibraries.h"
#include "platform/media/FFDecoder.h"
#include "tests/app/ConversionSupport.h"
#include "tests/support/TestVideos.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using namespace clipmint;

namespace {

constexpr TMediaTime kFrame = 40000;

// The picture index a screen of the GIF shows (the eight bars of the test video), -1 when unclear.
int ScreenIndex(const std::vector<uint32_t>& screen, int w, int h) {
    int index = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int x = (2 * bit + 1) * w / 16;
        const int g = (screen[size_t(h / 2) * w + x] >> 8) & 0xFF;
        if (g > 80 && g < 175)
            return -1;
        if (g >= 175)
            index |= 1 << bit;
    }
    return index;
}

// Delays as ImageMagick reads them, one per frame.
std::vector<int> MagickDelays(const std::string& gif) {
    const auto r = testsupport::Run("/usr/bin/identify -format '%T\\n' '" + gif + "'");
    std::vector<int> d;
    std::istringstream in(r.output);
    for (int v; in >> v;)
        d.push_back(v);
    return d;
}

// The FFmpeg libraries stay loaded for the whole test program: in this program, unloading them after
// a test leaves some of their own allocations behind as reported leaks.
class ConversionVideo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(LoadCodecLibraries(""));
        dec = std::make_unique<TFFDecoder>();
    }
    std::unique_ptr<TFFDecoder> dec;

    std::string IndexClip() {
        return testsupport::IndexVideo("conv-index-160x120.mp4", "-c:v libx264 -g 12 -bf 2 -qp 10", 160, 120,
                                       "25", 2);
    }
    bool Convert(const std::string& video, const TClipInfo& clip, const TGifOptions& o,
                 const TWatermark& wm = {}) {
        EXPECT_TRUE(dec->OpenMediaFile(video));
        convtest::RecordingHost host(*dec);
        return ConvertClip(*dec, host, out, clip, o, wm);
    }
    testsupport::TempDir dir;
    std::string out = dir.file("out.gif");
};

TGifOptions Stretch(int w, int h, int step = 1, double speed = 1.0, bool loop = true, int colors = 256) {
    TGifOptions o;
    o.Geometry = {true, 100, w, h, 0, 0};
    o.FrameStep = step;
    o.SpeedFactor = speed;
    o.Loop = loop;
    o.ColorCount = colors;
    return o;
}

struct VideoCase {
    const char* name;
    TMediaTime start, end;
    TGifOptions options;
    std::vector<int> shown;
    std::vector<int> delays;
    int loopCount;
};

class VideoTable : public ConversionVideo, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoTable, FramesDelaysAndLoopAsDecodersSeeThem) {
    const VideoCase& c = GetParam();
    ASSERT_TRUE(Convert(IndexClip(), {c.start, c.end, 40.0}, c.options));
    const auto played = convtest::PlayGif(out);
    ASSERT_EQ(played.file.error, "");
    EXPECT_EQ(played.file.version, "89a");
    EXPECT_EQ(played.file.screenWidth, c.options.Geometry.Width);
    EXPECT_EQ(played.file.screenHeight, c.options.Geometry.Height);
    std::vector<int> shown;
    for (const auto& s : played.screens)
        shown.push_back(ScreenIndex(s, played.file.screenWidth, played.file.screenHeight));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(played.delays, c.delays);
    std::vector<int> magick = c.delays;
    for (int& d : magick)
        d = std::max(d, 0); // ImageMagick shows a missing delay as 0
    EXPECT_EQ(MagickDelays(out), magick);
    EXPECT_EQ(played.file.loopCount, c.loopCount);
}

std::vector<int> Range(int from, int to, int step = 1) {
    std::vector<int> v;
    for (int i = from; i <= to; i += step)
        v.push_back(i);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Conversion, VideoTable,
    ::testing::Values(
        VideoCase{"step1", 10 * kFrame, 20 * kFrame, Stretch(80, 60), Range(10, 20), std::vector<int>(11, 4),
                  0},
        VideoCase{"step4",
                  0,
                  25 * kFrame,
                  Stretch(80, 60, 4),
                  {0, 4, 8, 12, 16, 20, 24, 25},
                  {4, 16, 16, 16, 16, 16, 16, 4},
                  0},
        VideoCase{"step10",
                  0,
                  49 * kFrame,
                  Stretch(80, 60, 10),
                  {0, 10, 20, 30, 40, 49},
                  {4, 40, 40, 40, 40, 36},
                  0},
        VideoCase{"speed200", 0, 5 * kFrame, Stretch(80, 60, 1, 0.5), Range(0, 5), std::vector<int>(6, 2), 0},
        VideoCase{"loopOff", 0, 3 * kFrame, Stretch(80, 60, 1, 1.0, false), Range(0, 3),
                  std::vector<int>(4, 4), -1},
        VideoCase{"endPastVideo", 45 * kFrame, 5000000, Stretch(80, 60), Range(45, 49), {4, 4, 4, 4, 8}, 0},
        VideoCase{"singleFrame", 13 * kFrame, 13 * kFrame, Stretch(80, 60), {13}, {-1}, -1}),
    [](const auto& p) { return std::string(p.param.name); });

// Every pixel of the GIF at 256 colours equals the frame built from the decoded picture (the test
// video has fewer than 256 colours, so the palette holds them all).
TEST_F(ConversionVideo, CropWithOffsetsKeepsEveryPixel) {
    TGifOptions o;
    o.Geometry = {false, 150, 120, 90, 30, 20};
    const std::string video = IndexClip();
    ASSERT_TRUE(Convert(video, {20 * kFrame, 22 * kFrame, 40.0}, o));
    const auto played = convtest::PlayGif(out);
    ASSERT_EQ(played.screens.size(), 3u);
    ASSERT_EQ(played.file.screenWidth, 120);
    ASSERT_EQ(played.file.screenHeight, 90);

    ASSERT_TRUE(dec->OpenMediaFile(video));
    ASSERT_TRUE(AccurateSeek(*dec, 20 * kFrame, 40.0, nullptr));
    for (size_t f = 0; f < 3; ++f) {
        if (f > 0) {
            ASSERT_TRUE(dec->Decode());
        }
        TFrameBitmap picture;
        ASSERT_TRUE(dec->RenderFrameToBitmap(picture));
        TImageBitmap expected;
        ScaleCropFrame(picture, expected, o.Geometry);
        int wrong = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) {
                const TBGR e = expected.Pixel(x, y);
                const uint32_t rgb = (uint32_t{e.r} << 16) | (uint32_t{e.g} << 8) | e.b;
                wrong += played.screens[f][size_t(y) * 120 + x] != rgb;
            }
        EXPECT_EQ(wrong, 0) << "frame " << f;
    }
}

TEST_F(ConversionVideo, BelowAllColoursEachFrameHoldsAtMostN) {
    const std::string video = testsupport::CachedMedia(
        "conv-testsrc2-160x120.mp4",
        "-f lavfi -i testsrc2=s=160x120:r=25:d=1 -c:v libx264 -qp 10 -pix_fmt yuv420p");
    for (int colors : {16, 64}) {
        ASSERT_TRUE(Convert(video, {0, 4 * kFrame, 40.0}, Stretch(160, 120, 1, 1.0, true, colors)));
        const auto played = convtest::PlayGif(out);
        ASSERT_EQ(played.file.frames.size(), 5u);
        for (const auto& f : played.file.frames) {
            std::set<uint32_t> used;
            for (size_t i = 0; i < f.rgb.size(); ++i)
                if (f.indexes[i] != f.transparent)
                    used.insert(f.rgb[i]);
            EXPECT_LE(int(used.size()), colors);
            EXPECT_GE(int(used.size()), colors / 2); // a colourful picture uses most of them
        }
    }
}

// A still picture stretched out of proportion: the repeated frames fold into one.
TEST_F(ConversionVideo, StillStretch) {
    const std::string video = testsupport::CachedMedia(
        "conv-still-160x120.mp4",
        "-f lavfi -i color=c=0x3060C0:s=160x120:r=25:d=1 -c:v libx264 -qp 0 -pix_fmt yuv444p");
    ASSERT_TRUE(Convert(video, {0, 10 * kFrame, 40.0}, Stretch(200, 30)));
    const auto played = convtest::PlayGif(out);
    ASSERT_EQ(played.file.error, "");
    EXPECT_EQ(played.file.screenWidth, 200);
    EXPECT_EQ(played.file.screenHeight, 30);
    ASSERT_EQ(played.screens.size(), 1u);
    const uint32_t c = played.screens[0][15 * 200 + 100];
    EXPECT_NEAR(int(c >> 16), 0x30, 3);
    EXPECT_NEAR(int((c >> 8) & 0xFF), 0x60, 3);
    EXPECT_NEAR(int(c & 0xFF), 0xC0, 3);
    // ffmpeg's GIF decoder sees the same single picture.
    const auto r =
        testsupport::Run("ffprobe -v error -min_delay 0 -count_frames -show_entries stream=nb_read_frames "
                         "-of csv=p=0 '" +
                         out + "'");
    EXPECT_EQ(r.output, "1\n");
}

TEST_F(ConversionVideo, ImageWatermarkBlended) {
    TImageBitmap wm;
    wm.Allocate(20, 10, TIEPixelFormat::ie24RGB);
    wm.EnsureAlphaChannel();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            wm.SetPixel(x, y, TBGR{0, 0, 255});
            wm.SetAlpha(x, y, x < 10 ? 255 : 0); // left half opaque red, right half invisible
        }
    TGifOptions o = Stretch(80, 60, 1, 1.0, true);
    const std::string video = IndexClip();
    ASSERT_TRUE(Convert(video, {0, 2 * kFrame, 40.0}, o, {&wm, 4, -5}));
    const auto played = convtest::PlayGif(out);
    ASSERT_EQ(played.screens.size(), 3u);
    for (const auto& s : played.screens) {
        // Red inside the opaque half (the watermark clipped at the top), the picture elsewhere.
        const auto red = [](uint32_t c) { return (c >> 16) >= 0xF0 && (c & 0xFFFF) < 0x1010; };
        EXPECT_TRUE(red(s[size_t(2) * 80 + 8]));
        EXPECT_FALSE(red(s[size_t(2) * 80 + 18]));
        EXPECT_FALSE(red(s[size_t(6) * 80 + 8]));
    }
}

} // namespace
