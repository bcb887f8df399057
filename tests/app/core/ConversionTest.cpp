// The conversion loop driven by a scripted decoder: which pictures are kept, their delays, the loop
// block, the ends of a clip, cancel and failed writes.
#include "app/core/Conversion.h"
#include "app/core/ClipMarks.h"
#include "platform/core/Exceptions.h"
#include "tests/app/ConversionSupport.h"
#include "tests/support/FakeVideoDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace clipmint;
using testsupport::FakeVideoDecoder;

namespace {

constexpr TMediaTime kFrame = 40000; // 25 pictures per second

struct Fixture {
    FakeVideoDecoder decoder;
    testsupport::TempDir dir;
    std::string out = dir.file("clip.gif");

    explicit Fixture(int pictures) {
        decoder.pictures = FakeVideoDecoder::Even(pictures, kFrame, 5, 8, 6);
        decoder.OpenMediaFile("clip.mp4");
    }
};

TGifOptions Options(int step, double speedFactor = 1.0, bool loop = true) {
    TGifOptions o;
    o.Geometry = {true, 100, 8, 6, 0, 0};
    o.FrameStep = step;
    o.ColorCount = 256;
    o.Loop = loop;
    o.SpeedFactor = speedFactor;
    return o;
}

// The picture a screen shows: the fake pictures carry their index in the blue channel.
std::vector<int> PicturesShown(const convtest::Played& p) {
    std::vector<int> shown;
    for (const auto& s : p.screens)
        shown.push_back(int(s[0] & 0xFF));
    return shown;
}

struct KeepCase {
    const char* name;
    int pictures;
    TMediaTime clipStart, clipEnd;
    int step;
    double speedFactor;
    std::vector<int> shown;
    std::vector<int> delays;
};

class KeepTable : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeepTable, KeepsPicturesWithTheirDelays) {
    const KeepCase& c = GetParam();
    Fixture f(c.pictures);
    convtest::RecordingHost host(f.decoder);
    ASSERT_TRUE(ConvertClip(f.decoder, host, f.out, {c.clipStart, c.clipEnd, 40.0},
                            Options(c.step, c.speedFactor), {}));
    const auto played = convtest::PlayGif(f.out);
    ASSERT_EQ(played.file.error, "");
    EXPECT_EQ(PicturesShown(played), c.shown);
    EXPECT_EQ(played.delays, c.delays);
}

INSTANTIATE_TEST_SUITE_P(
    Conversion, KeepTable,
    ::testing::Values(
        KeepCase{"step10", 25, 0, 24 * kFrame, 10, 1.0, {0, 10, 20, 24}, {4, 40, 40, 16}},
        KeepCase{"step4", 25, 0, 24 * kFrame, 4, 1.0, {0, 4, 8, 12, 16, 20, 24}, {4, 16, 16, 16, 16, 16, 16}},
        KeepCase{"step1", 6, 0, 5 * kFrame, 1, 1.0, {0, 1, 2, 3, 4, 5}, {4, 4, 4, 4, 4, 4}},
        KeepCase{"speed200", 6, 0, 5 * kFrame, 1, 0.5, {0, 1, 2, 3, 4, 5}, {2, 2, 2, 2, 2, 2}},
        KeepCase{"speed50Step3", 7, 0, 6 * kFrame, 3, 2.0, {0, 3, 6}, {8, 24, 24}},
        // The clip starts between two pictures: the later one comes first; its end between two
        // pictures: the first at or after it ends the clip.
        KeepCase{"betweenPictures", 10, kFrame + 1, 4 * kFrame + 1, 1, 1.0, {2, 3, 4, 5}, {4, 4, 4, 4}},
        // The end lies past the video: the last picture is taken again with the time since the
        // previous frame, and the optimisation folds the repeat into the frame before it.
        KeepCase{"endPastVideo", 5, 0, 100 * kFrame, 1, 1.0, {0, 1, 2, 3, 4}, {4, 4, 4, 4, 8}},
        KeepCase{"endPastVideoStep3", 5, 0, 100 * kFrame, 3, 1.0, {0, 3, 4}, {4, 12, 8}},
        // A single frame keeps no delay block (the optimisation drops it).
        KeepCase{"onePicture", 5, 2 * kFrame, 2 * kFrame, 4, 1.0, {2}, {-1}}),
    [](const auto& p) { return std::string(p.param.name); });

std::vector<int> Delays(double speedFactor, std::vector<double> accMs) {
    TFrameDelayClock clock(speedFactor);
    std::vector<int> d;
    for (double a : accMs)
        d.push_back(clock.Next(a));
    return d;
}

TEST(Conversion, DelaysCarryTheirRemainderAndNeverFallBelowTwo) {
    const double f30 = 100.0 / 3;
    // The GIF lasts as long as the clip: 30 pictures per second give 3, 3, 4, ...; 25 stay all 4.
    EXPECT_EQ(Delays(1.0, std::vector<double>(9, f30)), (std::vector<int>{3, 3, 4, 3, 3, 4, 3, 3, 4}));
    EXPECT_EQ(Delays(1.0, std::vector<double>(5, 40.0)), (std::vector<int>{4, 4, 4, 4, 4}));
    EXPECT_EQ(Delays(1.0, {25, 25, 35, 35}), (std::vector<int>{2, 3, 3, 4}));
    // Below two hundredths: two, and the time given too much is taken from later delays.
    EXPECT_EQ(Delays(1.0, {10, 10, 10, 100}), (std::vector<int>{2, 2, 2, 7}));
    EXPECT_EQ(Delays(0.5, std::vector<double>(3, f30)), (std::vector<int>{2, 2, 2}));
    // Held to 16 bits; an infinite or unknown time carries nothing.
    EXPECT_EQ(Delays(10.0, {40.0 * 20000, 40}), (std::vector<int>{65535, 65535}));
    EXPECT_EQ(Delays(1.0, {std::numeric_limits<double>::infinity(), 40}), (std::vector<int>{65535, 4}));
    EXPECT_EQ(Delays(1.0, {std::nan(""), 40}), (std::vector<int>{2, 4}));
}

TEST(Conversion, ThirtyPicturesPerSecondPlayAsLongAsTheClip) {
    FakeVideoDecoder d;
    d.pictures = FakeVideoDecoder::Even(31, 33333, 5, 8, 6);
    d.OpenMediaFile("x");
    testsupport::TempDir dir;
    convtest::RecordingHost host(d, 100.0 / 3);
    ASSERT_TRUE(ConvertClip(d, host, dir.file("a.gif"), {0, 30 * 33333, 100.0 / 3}, Options(1), {}));
    const auto played = convtest::PlayGif(dir.file("a.gif"));
    ASSERT_EQ(played.delays.size(), 31u);
    int total = 0;
    for (int delay : played.delays) {
        EXPECT_TRUE(delay == 3 || delay == 4) << delay;
        total += delay;
    }
    EXPECT_EQ(total, 103); // 31 pictures of 3.33 hundredths
}

TEST(Conversion, OptionsOutOfRangeAreClamped) {
    TGifOptions o = Options(0, std::numeric_limits<double>::infinity());
    o.ColorCount = 0;
    o.Geometry.Width = 0;
    o.Geometry.Scale = 0;
    const TGifOptions c = ClampedOptions(o);
    EXPECT_EQ(c.FrameStep, 1);
    EXPECT_EQ(c.ColorCount, 4);
    EXPECT_DOUBLE_EQ(c.SpeedFactor, 10.0);
    EXPECT_EQ(c.Geometry.Width, 1);
    EXPECT_EQ(c.Geometry.Scale, 1);
    EXPECT_EQ(ClampedOptions(Options(99)).FrameStep, 10);
    EXPECT_DOUBLE_EQ(SpeedFactorOf(0), 10.0); // a blank speed field
    EXPECT_DOUBLE_EQ(SpeedFactorOf(200), 0.5);
}

TEST(Conversion, FrameEstimate) {
    // 10.9 s at 25 fps: Round(10 / 40 x 1000) + 1
    EXPECT_EQ(EstimateFrameCount(0, 10900000, 40.0, 1), 251);
    EXPECT_EQ(EstimateFrameCount(0, 10900000, 40.0, 4), 63); // 62.5 rounds to 62
    EXPECT_EQ(EstimateFrameCount(5000000, 5999999, 40.0, 1), 1);
    EXPECT_EQ(EstimateFrameCount(0, 4000000, 40.0, 0), 101); // a missing step counts as 1
    // Unset marks, a clip without end and unusable frame durations stay defined.
    EXPECT_EQ(EstimateFrameCount(kClipStartUnset, kClipEndUnset, 40.0, 1), 0);
    EXPECT_EQ(EstimateFrameCount(0, kClipEndUnset, 40.0, 1), 0);
    EXPECT_GT(EstimateFrameCount(std::numeric_limits<TMediaTime>::min() + 1,
                                 std::numeric_limits<TMediaTime>::max(), 40.0, 1),
              int64_t{1} << 40);
    EXPECT_GT(EstimateFrameCount(0, std::numeric_limits<TMediaTime>::max(), 0.0, 1), 0);
}

TEST(Conversion, LoopBlockExactlyWhenLoopingMoreThanOneFrame) {
    for (bool loop : {true, false})
        for (TMediaTime end : {TMediaTime{0}, 3 * kFrame}) {
            Fixture f(5);
            convtest::RecordingHost host(f.decoder);
            ASSERT_TRUE(ConvertClip(f.decoder, host, f.out, {0, end, 40.0}, Options(1, 1.0, loop), {}));
            const auto played = convtest::PlayGif(f.out);
            EXPECT_EQ(played.file.loopCount, loop && end > 0 ? 0 : -1) << loop << " " << end;
        }
}

TEST(Conversion, ProgressStagesInOrder) {
    Fixture f(5);
    convtest::RecordingHost host(f.decoder);
    ASSERT_TRUE(ConvertClip(f.decoder, host, f.out, {0, 4 * kFrame, 40.0}, Options(1), {}));
    EXPECT_EQ(host.stages,
              (std::vector<TConversionStage>{TConversionStage::Processing, TConversionStage::Compressing,
                                             TConversionStage::Saving}));
    ASSERT_FALSE(host.gifPercents.empty());
    EXPECT_EQ(host.gifPercents.back(), 100);
}

TEST(Conversion, ProgressOfAClipLongerThan2To31Microseconds) {
    Fixture f(3);
    const TMediaTime hour = 3600000000;
    f.decoder.pictures[1].time = hour;
    f.decoder.pictures[2].time = 2 * hour;
    convtest::RecordingHost host(f.decoder);
    ASSERT_TRUE(ConvertClip(f.decoder, host, f.out, {0, 2 * hour, 40.0}, Options(1), {}));
    EXPECT_EQ(host.total, 2 * hour + 1);
    EXPECT_EQ(host.done, 2 * hour);
}

TEST(Conversion, ProgressOfAClipWithoutEndSaturates) {
    for (TMediaTime end :
         {std::numeric_limits<TMediaTime>::max(), std::numeric_limits<TMediaTime>::max() - 1}) {
        Fixture f(3);
        convtest::RecordingHost host(f.decoder);
        ASSERT_TRUE(ConvertClip(f.decoder, host, f.out, {0, end, 40.0}, Options(1), {}));
        EXPECT_EQ(host.total, std::numeric_limits<TMediaTime>::max());
        EXPECT_EQ(PicturesShown(convtest::PlayGif(f.out)), (std::vector<int>{0, 1, 2}));
    }
}

// A decoder whose picture cannot be copied out at one index, or whose copy runs out of memory.
class RenderFailingDecoder : public FakeVideoDecoder {
  public:
    int failAt = -1;
    int outOfMemoryAt = -1;
    bool RenderFrameToBitmap(TFrameBitmap& bitmap) override {
        if (HeldIndex() == outOfMemoryAt)
            throw std::bad_alloc();
        if (HeldIndex() != failAt)
            return FakeVideoDecoder::RenderFrameToBitmap(bitmap);
        bitmap.SetSize(pictures[HeldIndex()].width, pictures[HeldIndex()].height);
        bitmap.FillBlack(); // what the real decoder leaves after a failed conversion
        return false;
    }
};

TEST(Conversion, APictureThatCannotBeCopiedRepeatsThePreviousOne) {
    RenderFailingDecoder d;
    d.pictures = FakeVideoDecoder::Even(4, kFrame, 5, 8, 6);
    d.pictures[0].bgra = 0xFF000080; // no picture shows as black
    d.failAt = 2;
    d.OpenMediaFile("x");
    testsupport::TempDir dir;
    convtest::RecordingHost host(d);
    ASSERT_TRUE(ConvertClip(d, host, dir.file("a.gif"), {0, 3 * kFrame, 40.0}, Options(1), {}));
    const auto played = convtest::PlayGif(dir.file("a.gif"));
    EXPECT_EQ(PicturesShown(played), (std::vector<int>{0x80, 1, 3})); // picture 1 stays for two
    EXPECT_EQ(played.delays, (std::vector<int>{4, 8, 4}));
}

TEST(Conversion, RunningOutOfMemorySaysSoAndWritesNothing) {
    RenderFailingDecoder d;
    d.pictures = FakeVideoDecoder::Even(6, kFrame, 5, 8, 6);
    d.outOfMemoryAt = 3;
    d.OpenMediaFile("x");
    testsupport::TempDir dir;
    const std::string out = dir.file("a.gif");
    testsupport::Run("printf old > '" + out + "'");
    convtest::RecordingHost host(d);
    try {
        ConvertClip(d, host, out, {0, 5 * kFrame, 40.0}, Options(1), {});
        ADD_FAILURE() << "no error";
    } catch (const TGifTooLargeError& e) {
        EXPECT_STREQ(e.what(), "The GIF is too large for the memory available. Choose a smaller size or a "
                               "shorter clip.");
    }
    EXPECT_EQ(testsupport::ReadFile(out), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Conversion, ASizeNoFrameCanHoldIsRefusedBeforeDecoding) {
    Fixture f(5);
    TGifOptions o = Options(1);
    o.Geometry = {true, 500, 65523, 36856, 0, 0};
    convtest::RecordingHost host(f.decoder);
    EXPECT_THROW(ConvertClip(f.decoder, host, f.out, {0, 4 * kFrame, 40.0}, o, {}), TGifTooLargeError);
    EXPECT_TRUE(host.stages.empty());
    EXPECT_EQ(host.rounds, 0);
    EXPECT_FALSE(std::filesystem::exists(f.out));
}

TEST(Conversion, CancelWritesNothingAndKeepsAnOldFile) {
    Fixture f(25);
    testsupport::Run("printf old > '" + f.out + "'");
    convtest::RecordingHost host(f.decoder);
    host.cancelAt = [](int round) { return round >= 3; };
    EXPECT_FALSE(ConvertClip(f.decoder, host, f.out, {0, 24 * kFrame, 40.0}, Options(1), {}));
    EXPECT_EQ(testsupport::ReadFile(f.out), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.path()), {}), 1);
}

TEST(Conversion, FailedSeekWritesNothing) {
    Fixture f(5);
    convtest::RecordingHost host(f.decoder);
    EXPECT_FALSE(ConvertClip(f.decoder, host, f.out, {50 * kFrame, 60 * kFrame, 40.0}, Options(1), {}));
    EXPECT_FALSE(std::filesystem::exists(f.out));
}

TEST(Conversion, FailedWriteLeavesNoFile) {
    Fixture f(5);
    convtest::RecordingHost host(f.decoder);
    const std::string missing = f.dir.file("no-such-folder/clip.gif");
    EXPECT_ANY_THROW(ConvertClip(f.decoder, host, missing, {0, 4 * kFrame, 40.0}, Options(1), {}));
    // A folder in the way of the file: it cannot be replaced, and nothing else is left behind.
    std::filesystem::create_directory(f.out);
    Fixture g(5);
    convtest::RecordingHost host2(g.decoder);
    EXPECT_ANY_THROW(ConvertClip(g.decoder, host2, f.out, {0, 4 * kFrame, 40.0}, Options(1), {}));
    EXPECT_TRUE(std::filesystem::is_directory(f.out));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.path()), {}), 1);
}

// A target that cannot be written is refused before anything is decoded: a missing folder, a
// read-only file (left as it was), a full disk.
TEST(Conversion, TargetThatCannotBeWrittenIsRefusedBeforeDecoding) {
    for (const testsupport::UnwritableTarget& c : testsupport::kUnwritableTargets) {
        SCOPED_TRACE(c.name);
        Fixture f(25);
        testsupport::MakeReadOnlyFile(f.dir.path());
        // 1: refused before the first seek or picture; 0: not refused.
        const int outcome = testsupport::ExitCodeOfChild([&] {
            testsupport::LimitFileSize(c.fileSizeLimit);
            convtest::RecordingHost host(f.decoder);
            try {
                ConvertClip(f.decoder, host, f.dir.file(c.file), {0, 24 * kFrame, 40.0}, Options(1), {});
            } catch (const EStreamError&) {
                return host.stages.empty() && f.decoder.HeldIndex() < 0 ? 1 : 3;
            }
            return 0;
        });
        EXPECT_EQ(outcome, 1);
        EXPECT_EQ(testsupport::ReadFile(f.dir.file("readonly.gif")), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.path()), {}), 1);
    }
}

// A decoder that keeps failing in the middle of the stream without calling it the end.
class StuckDecoder : public FakeVideoDecoder {
  public:
    int failFrom = 3;
    bool Decode(int s = kFirstVideoStream) override {
        if (HeldIndex() + 1 >= failFrom)
            return false;
        return FakeVideoDecoder::Decode(s);
    }
};

TEST(Conversion, DecodeFailureEndsTheClip) {
    StuckDecoder d;
    d.pictures = FakeVideoDecoder::Even(10, kFrame, 5, 8, 6);
    d.OpenMediaFile("x");
    testsupport::TempDir dir;
    convtest::RecordingHost host(d);
    host.cancelAt = [](int round) { return round > 1000; }; // a guard: the loop must end long before
    ASSERT_TRUE(ConvertClip(d, host, dir.file("a.gif"), {0, 9 * kFrame, 40.0}, Options(1), {}));
    EXPECT_LT(host.rounds, 10);
    const auto played = convtest::PlayGif(dir.file("a.gif"));
    EXPECT_EQ(PicturesShown(played), (std::vector<int>{0, 1, 2}));
}

TEST(Conversion, WatermarkOnlyWhenLargerThanTwoPixels) {
    for (int side : {2, 3}) {
        Fixture f(2);
        TImageBitmap wm;
        wm.Allocate(side, side, TIEPixelFormat::ie24RGB);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                wm.SetPixel(x, y, TBGR{0, 0, 255});
        convtest::RecordingHost host(f.decoder);
        ASSERT_TRUE(ConvertClip(f.decoder, host, f.out, {0, 0, 40.0}, Options(1), {&wm, 1, 1}));
        const auto played = convtest::PlayGif(f.out);
        ASSERT_EQ(played.screens.size(), 1u);
        EXPECT_EQ(played.screens[0][1 * 8 + 1], side == 3 ? 0xFF0000u : 0x000000u) << side;
    }
}

TEST(Conversion, ColourFramesKeepTheirColours) {
    // The decoder's pictures are 32-bit; a colour frame must not come out black.
    Fixture f(1);
    f.decoder.pictures[0].bgra = 0xFF204080; // B 0x80, G 0x40, R 0x20
    for (int colors : {256, 16}) {
        TGifOptions o = Options(1);
        o.ColorCount = colors;
        convtest::RecordingHost host(f.decoder);
        ASSERT_TRUE(ConvertClip(f.decoder, host, f.out, {0, 0, 40.0}, o, {}));
        const auto played = convtest::PlayGif(f.out);
        ASSERT_EQ(played.screens.size(), 1u);
        EXPECT_EQ(played.screens[0][0], 0x204080u) << colors;
    }
}

} // namespace
