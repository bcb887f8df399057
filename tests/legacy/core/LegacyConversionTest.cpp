// The legacy conversion with a scripted decoder: the pictures taken, the delays, the frame parameters,
// cancel, decode and seek failures, and the written file read back by giflib.
#include "legacy/core/LegacyConversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "legacy-gifwriter/MultiImageIO.h"
#include "platform/core/Exceptions.h"
#include "tests/legacy-gifwriter/GiflibRecords.h"
#include "tests/support/FakeVideoDecoder.h"
#include "tests/support/TestSupport.h"

namespace clipmint::legacy {
namespace {

using testsupport::FakeVideoDecoder;

constexpr int kW = 8, kH = 6;

// Seeks the way the window's accurate seek ends up: on the first picture at or after the target.
// Cancels once the progress was shown cancelAfter times during collection (-1: never).
class ScriptedHost : public IClipHost {
  public:
    explicit ScriptedHost(FakeVideoDecoder& d) : d_(d) {}
    bool SeekToClipStart(TMediaTime target) override {
        if (seekFails || !d_.Seek(kSeekAny, target) || !d_.Decode())
            return false;
        while (d_.CurrentFrameTime() < target)
            if (!d_.Decode())
                return false;
        return true;
    }
    void UpdateProgress(bool showCancel, TConversionStage stage, int64_t, int64_t) override {
        if (showCancel && stage == TConversionStage::Processing)
            ++shown;
        stages.push_back(stage);
    }
    bool CancelRequested() override {
        if (onCollect)
            onCollect();
        return cancelAfter >= 0 && shown > cancelAfter;
    }

    bool seekFails = false;
    std::function<void()> onCollect; // runs on each round of the collection
    int cancelAfter = -1;
    int shown = 0;
    std::vector<TConversionStage> stages;

  private:
    FakeVideoDecoder& d_;
};

// count pictures at rateNum/rateDen; picture i has the blue value blueStep * i.
void Video(FakeVideoDecoder& d, int count, int rateNum, int rateDen, int blueStep = 20) {
    const TMediaTime step = TMediaTime{1000000} * rateDen / rateNum;
    d.pictures = FakeVideoDecoder::Even(count, step, 1, kW, kH);
    for (int i = 0; i < count; ++i)
        d.pictures[i].bgra = 0xff000000u | uint32_t((i * blueStep) & 0xff);
    d.rateNum = rateNum;
    d.rateDen = rateDen;
    d.OpenMediaFile("clip");
}

TLegacyClip WholeClip(const FakeVideoDecoder& d) {
    return {0, d.pictures.back().time, double(d.rateDen) / d.rateNum};
}

TLegacyGifOptions Options(int colorBits = 2, int frameStep = 1, int speedPercent = 100, bool loop = true) {
    TLegacyGifOptions o;
    o.Geometry = {false, 100, kW, kH, 0, 0};
    o.ColorBits = colorBits;
    o.FrameStep = frameStep;
    o.SpeedFactor = 100.0 / speedPercent;
    o.Loop = loop;
    o.Quality = 70;
    return o;
}

std::vector<int> Delays(TMultiImageView& store) {
    std::vector<int> d;
    for (int i = 0; i < store.ImageTotal(); ++i)
        d.push_back(store.ImageParams(i).GifDelay);
    return d;
}

// The blue value of each frame's top-left pixel (4-colour frames are stored unchanged).
std::vector<int> Blues(const TMultiImageView& store) {
    std::vector<int> b;
    for (int i = 0; i < store.ImageTotal(); ++i) {
        TImageBitmap f;
        store.GetImage(i, f);
        b.push_back(f.Pixel(0, 0).b);
    }
    return b;
}

// The file written at path, read record by record with giflib.
giflibtest::SlurpedFile ReadWrittenGif(const std::string& path) {
    const std::string bytes = testsupport::ReadFile(path);
    return legacytest::ReadGifRecords(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST(LegacyConversion, PicturesTakenAndDelaysFollowTheTables) {
    struct Case {
        const char* name;
        int count, rateNum, rateDen, frameStep, speed;
        std::vector<int> delays;
        std::vector<int> blues; // the picture each frame shows (blue = 20 x index)
    };
    const std::vector<Case> cases = {
        {"step 3 takes 1, 4, 7, 10", 10, 25, 1, 3, 100, {12, 12, 12, 4}, {0, 60, 120, 180}},
        {"25 fps, six frames", 6, 25, 1, 1, 100, {4, 4, 4, 4, 4, 4}, {0, 20, 40, 60, 80, 100}},
        {"30 fps carries the remainder", 10, 30, 1, 1, 100, {3, 4, 3, 3, 4, 3, 3, 4, 3, 3}, {}},
        {"25 fps, speed 200, step 2", 9, 25, 1, 2, 200, {4, 4, 4, 4, 2}, {0, 40, 80, 120, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeVideoDecoder d;
        Video(d, c.count, c.rateNum, c.rateDen);
        ScriptedHost host(d);
        TMultiImageView store;
        ASSERT_EQ(CollectLegacyFrames(d, host, WholeClip(d), Options(2, c.frameStep, c.speed), {}, store),
                  TLegacyCollectResult::Collected);
        EXPECT_EQ(Delays(store), c.delays);
        if (!c.blues.empty()) {
            EXPECT_EQ(Blues(store), c.blues);
        }
    }
}

TEST(LegacyConversion, LastFrameHoldsWithoutLoopAndDelaysStayInTheField) {
    {
        FakeVideoDecoder d;
        Video(d, 6, 25, 1);
        ScriptedHost host(d);
        TMultiImageView store;
        CollectLegacyFrames(d, host, WholeClip(d), Options(2, 1, 100, false), {}, store);
        EXPECT_EQ(Delays(store), (std::vector<int>{4, 4, 4, 4, 4, -1}));
    }
    {
        // 100 pictures a second at speed 500: the rounded delays are 0 and are stored as 1.
        FakeVideoDecoder d;
        Video(d, 12, 100, 1);
        ScriptedHost host(d);
        TMultiImageView store;
        CollectLegacyFrames(d, host, WholeClip(d), Options(2, 1, 500), {}, store);
        ASSERT_EQ(store.ImageTotal(), 12);
        for (int delay : Delays(store)) {
            EXPECT_GE(delay, 1);
            EXPECT_LE(delay, 65535);
        }
        EXPECT_EQ(Delays(store)[0], 1);
    }
}

TEST(LegacyConversion, OneTakeGivesOneFrameOfItsPicture) {
    for (bool loop : {true, false}) {
        FakeVideoDecoder d;
        Video(d, 5, 25, 1);
        ScriptedHost host(d);
        TMultiImageView store;
        const TLegacyClip clip{40000, 40000, 0.04};
        ASSERT_EQ(CollectLegacyFrames(d, host, clip, Options(2, 1, 100, loop), {}, store),
                  TLegacyCollectResult::Collected);
        EXPECT_EQ(Blues(store), std::vector<int>{20});
        EXPECT_EQ(Delays(store), std::vector<int>{loop ? 4 : -1});
    }
}

TEST(LegacyConversion, FrameParametersByColourDepth) {
    for (int bits : {2, 6}) {
        SCOPED_TRACE(bits);
        FakeVideoDecoder d;
        Video(d, 4, 25, 1, 60);
        ScriptedHost host(d);
        TMultiImageView store;
        CollectLegacyFrames(d, host, WholeClip(d), Options(bits), {}, store);
        ASSERT_EQ(store.ImageTotal(), 4);
        for (int i = 0; i < 4; ++i) {
            const TIOParams& p = store.ImageParams(i);
            EXPECT_EQ(p.BitsPerSample, bits);
            EXPECT_EQ(p.GifDisposal, bits == 2 ? 2 : 1);
            EXPECT_EQ(p.GifTransparent, bits != 2 && i > 0);
        }
        TImageBitmap first;
        store.GetImage(0, first);
        // Picture 0 is black: lifted to the floor with 64 colours, unchanged with 4.
        const uint8_t expected = bits == 2 ? 0 : uint8_t(DarkFloorForBits(bits));
        EXPECT_EQ(first.Pixel(0, 0), (TBGR{expected, expected, expected}));
    }
}

// The watermark is drawn on every picture at its place before the dark lift and the mask: with 4
// colours each frame shows it as it is; with 64 the first frame shows it lifted and the later ones mask
// it as unchanged. A picture of 2 x 2 or less is no watermark.
TEST(LegacyConversion, WatermarkInEveryFrameAtItsPlaceBeforeTheLiftAndMask) {
    struct Case {
        int side, x, y, bits;
    };
    const Case cases[] = {{3, 2, 1, 2}, {3, -1, -2, 2}, {3, 6, 4, 2}, {3, 2, 1, 6}, {2, 2, 1, 2}};
    const TBGR red{0, 0, 255}, black{0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.side << " at " << c.x << "," << c.y << ", " << c.bits << " bits");
        TImageBitmap picture;
        picture.Allocate(c.side, c.side, TIEPixelFormat::ie24RGB);
        picture.FillArea(0, 0, c.side - 1, c.side - 1, red);
        picture.SetPixel(0, 0, black);
        FakeVideoDecoder d;
        Video(d, 3, 25, 1, 60);
        ScriptedHost host(d);
        TMultiImageView store;
        CollectLegacyFrames(d, host, WholeClip(d), Options(c.bits), TWatermark{&picture, c.x, c.y}, store);
        ASSERT_EQ(store.ImageTotal(), 3);
        const uint8_t floor = uint8_t(DarkFloorForBits(c.bits));
        for (int i = 0; i < 3; ++i) {
            TImageBitmap frame;
            store.GetImage(i, frame);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const bool on =
                        c.side > 2 && x >= c.x && x < c.x + c.side && y >= c.y && y < c.y + c.side;
                    const TBGR video{uint8_t(i * 60), 0, 0};
                    TBGR expected = on ? picture.Pixel(x - c.x, y - c.y) : video;
                    if (c.bits != 2 && on)
                        expected = i > 0 ? black : expected == black ? TBGR{floor, floor, floor} : expected;
                    else if (c.bits != 2)
                        continue; // the video's own lift and mask are tested above
                    ASSERT_EQ(frame.Pixel(x, y), expected) << "frame " << i << " at " << x << "," << y;
                }
        }
    }
}

TEST(LegacyConversion, CancelKeepsTheFramesSoFarWithANormalLastDelay) {
    FakeVideoDecoder d;
    Video(d, 20, 25, 1);
    ScriptedHost host(d);
    host.cancelAfter = 4;
    TMultiImageView store;
    ASSERT_EQ(CollectLegacyFrames(d, host, WholeClip(d), Options(2, 1, 100, false), {}, store),
              TLegacyCollectResult::Collected);
    EXPECT_EQ(Delays(store), (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(Blues(store), (std::vector<int>{0, 20, 40, 60}));
}

TEST(LegacyConversion, CancelBeforeTheFirstTakeWritesNoFile) {
    testsupport::TempDir dir;
    const std::string target = dir.file("old.gif");
    { std::ofstream(target) << "kept"; }
    FakeVideoDecoder d;
    Video(d, 5, 25, 1);
    ScriptedHost host(d);
    host.cancelAfter = 0;
    TMultiImageView store;
    EXPECT_FALSE(ConvertLegacyClip(d, host, target, WholeClip(d), Options(), {}, store));
    EXPECT_EQ(testsupport::ReadFile(target), "kept");
    EXPECT_EQ(store.ImageTotal(), 0);
}

// Decode fails after the given pictures without saying that the stream ended.
class FailingDecoder : public FakeVideoDecoder {
  public:
    int goodDecodes = 0;
    bool Decode(int stream = kFirstVideoStream) override {
        if (goodDecodes-- <= 0)
            return false;
        return FakeVideoDecoder::Decode(stream);
    }
    bool EndReached() const override { return false; }
};

TEST(LegacyConversion, DecodeFailureEndsTheClipAndSeekFailureWritesNothing) {
    FailingDecoder d;
    d.pictures = FakeVideoDecoder::Even(10, 40000, 1, kW, kH);
    d.OpenMediaFile("clip");
    d.goodDecodes = 4; // the seek's decode and three more
    ScriptedHost host(d);
    TMultiImageView store;
    ASSERT_EQ(CollectLegacyFrames(d, host, {0, 360000, 0.04}, Options(), {}, store),
              TLegacyCollectResult::Collected);
    EXPECT_EQ(store.ImageTotal(), 4);

    testsupport::TempDir dir;
    FakeVideoDecoder v;
    Video(v, 5, 25, 1);
    ScriptedHost failing(v);
    failing.seekFails = true;
    EXPECT_FALSE(ConvertLegacyClip(v, failing, dir.file("a.gif"), WholeClip(v), Options(), {}, store));
    EXPECT_FALSE(std::filesystem::exists(dir.file("a.gif")));
}

TEST(LegacyConversion, WrittenFileReadByGiflib) {
    testsupport::TempDir dir;
    const std::string target = dir.file("clip.gif");
    FakeVideoDecoder d;
    Video(d, 6, 25, 1, 40);
    ScriptedHost host(d);
    TMultiImageView store;
    ASSERT_TRUE(ConvertLegacyClip(d, host, target, WholeClip(d), Options(6, 1, 100, false), {}, store));
    const auto gif = ReadWrittenGif(target);
    ASSERT_EQ(gif.error, "");
    ASSERT_EQ(gif.frames.size(), 6u);
    EXPECT_EQ(gif.loopCount, 0);
    EXPECT_EQ(gif.frames.back().delay, 0xFFFF);
    EXPECT_EQ(gif.frames.front().transparent, -1);
    EXPECT_GE(gif.frames[1].transparent, 0);
    EXPECT_EQ(host.stages.back(), TConversionStage::Compressing);
}

// Sizes that leave a side of nothing (a tiny video at a small scale, a width of 0) give frames and a
// screen of at least one pixel each way, which decoders that nobody here wrote take without a word.
TEST(LegacyConversion, NoSideOfTheGifIsEverZero) {
    const struct {
        const char* name;
        TLegacyGeometry geometry;
        int width, height;
    } cases[] = {{"crop, width 0", {false, 100, 0, 5, 0, 0}, 1, 5},
                 {"crop, both 0 (3 % of a small video)", {false, 3, 0, 0, 0, 0}, 1, 1},
                 {"stretch, width 0", {true, 100, 0, 5, 0, 0}, 1, 5},
                 {"stretch, height 0", {true, 50, 4, 0, 0, 0}, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int bits : {2, 8}) {
            SCOPED_TRACE(bits);
            testsupport::TempDir dir;
            const std::string target = dir.file("clip.gif");
            FakeVideoDecoder d;
            Video(d, 3, 25, 1, 40);
            ScriptedHost host(d);
            TMultiImageView store;
            TLegacyGifOptions o = Options(bits);
            o.Geometry = c.geometry;
            ASSERT_TRUE(ConvertLegacyClip(d, host, target, WholeClip(d), o, {}, store));
            const auto gif = ReadWrittenGif(target);
            ASSERT_EQ(gif.error, "");
            EXPECT_EQ(gif.screenWidth, c.width);
            EXPECT_EQ(gif.screenHeight, c.height);
            ASSERT_EQ(gif.frames.size(), 3u);
            for (const auto& f : gif.frames) {
                EXPECT_EQ(f.width, c.width);
                EXPECT_EQ(f.height, c.height);
            }
            const auto info = testsupport::Run("gifsicle --info '" + target + "' 2>&1");
            EXPECT_EQ(info.exitCode, 0) << info.output;
            EXPECT_EQ(info.output.find("warning"), std::string::npos) << info.output;
        }
    }
}

// A write that fails at the end raises and keeps the frames: the folder goes away while the frames
// are collected.
TEST(LegacyConversion, FailedWriteRaisesAndKeepsTheFrames) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.path() / "gone");
    FakeVideoDecoder d;
    Video(d, 3, 25, 1);
    ScriptedHost host(d);
    host.onCollect = [&] { std::filesystem::remove(dir.path() / "gone"); };
    TMultiImageView store;
    EXPECT_ANY_THROW(
        ConvertLegacyClip(d, host, dir.file("gone/clip.gif"), WholeClip(d), Options(), {}, store));
    EXPECT_EQ(store.ImageTotal(), 3);
}

// Running out of memory while the frames are collected says so in Clipmint's words and leaves an old
// file as it was.
TEST(LegacyConversion, RunningOutOfMemorySaysSoAndKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string target = dir.file("clip.gif");
    { std::ofstream(target) << "old"; }
    FakeVideoDecoder d;
    Video(d, 5, 25, 1);
    ScriptedHost host(d);
    host.onCollect = [&] { d.renderThrows = d.HeldIndex() >= 2; };
    TMultiImageView store;
    try {
        ConvertLegacyClip(d, host, target, WholeClip(d), Options(6), {}, store);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), TGifTooLargeError().what());
    }
    EXPECT_EQ(testsupport::ReadFile(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A target that cannot be written is refused before anything is decoded: a missing folder, a
// read-only file (left as it was), a full disk. The list keeps the frames of the conversion before.
TEST(LegacyConversion, TargetThatCannotBeWrittenIsRefusedBeforeDecoding) {
    for (const testsupport::UnwritableTarget& c : testsupport::kUnwritableTargets) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::MakeReadOnlyFile(dir.path());
        FakeVideoDecoder d;
        Video(d, 3, 25, 1);
        TMultiImageView store;
        store.AppendEmptyImage();
        // 1: refused before the first seek or picture; 0: not refused.
        const int outcome = testsupport::ExitCodeOfChild([&] {
            testsupport::LimitFileSize(c.fileSizeLimit);
            ScriptedHost host(d);
            try {
                ConvertLegacyClip(d, host, dir.file(c.file), WholeClip(d), Options(), {}, store);
            } catch (const EStreamError&) {
                return host.stages.empty() && d.HeldIndex() < 0 && store.ImageTotal() == 1 ? 1 : 3;
            }
            return 0;
        });
        EXPECT_EQ(outcome, 1);
        EXPECT_EQ(testsupport::ReadFile(dir.file("readonly.gif")), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    }
}

} // namespace
} // namespace clipmint::legacy
