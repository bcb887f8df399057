/*
 * Builds short test clips in several containers and codecs, then checks that the decoder returns
 * every picture once, in order, with its time counted from zero. Each kClips entry goes through
 * Make, which builds the file with IndexVideo at 64×48. One parameterised test runs per entry and
 * is named after the clip's file name.
 */
#include "MediaTestSupport.h"
#include "Numeric.h"

#include <vector>

using namespace clipmint;
using mediatest::IndexVideo;

namespace {

// One clip to build: the output name, the encoder arguments, the frame rate as the fraction
// fpsNum/fpsDen, and how many pictures it must decode to.
struct Clip {
    const char* name;
    const char* args;
    int fpsNum, fpsDen;
    int frames;
};

const Clip kClips[] = {
    {"h264.mp4", "-c:v libx264 -g 12 -bf 2 -qp 10", 25, 1, 50},
    {"mpeg4-bframes.avi", "-c:v mpeg4 -g 12 -bf 2 -q:v 2", 25, 1, 50},
    {"ffv1.mkv", "-c:v ffv1", 25, 1, 50},
    {"h264.ts", "-c:v libx264 -g 12 -bf 2 -qp 10", 25, 1, 50},
    {"ntsc.mp4", "-c:v libx264 -g 15 -bf 2 -qp 10", 30000, 1001, 90},
    {"raw.h264", "-c:v libx264 -g 12 -bf 2 -qp 10", 25, 1, 50},
};

std::string Make(const Clip& c) {
    // A whole rate is passed as "25"; a fractional one as "30000/1001".
    const std::string rate = c.fpsDen == 1 ? std::to_string(c.fpsNum) : std::to_string(c.fpsNum) + "/" + std::to_string(c.fpsDen);
    // The duration in seconds is frames × fpsDen / fpsNum; for the NTSC clip that is 90 × 1001 /
    // 30000 = 3.003 s.
    return IndexVideo(c.name, c.args, 64, 48, rate, double(c.frames) * c.fpsDen / c.fpsNum);
}

// Picture i's time in millionths of a second; at 30000/1001, picture 1 is 1e6 × 1001 / 30000 =
// 33366.67, which rounds to 33367.
TMediaTime FrameTime(const Clip& c, int i) { return Round(1e6 * i * c.fpsDen / c.fpsNum); }

} // namespace

class DecodeEveryContainer : public mediatest::WithDecoder, public ::testing::WithParamInterface<Clip> {};

TEST_P(DecodeEveryContainer, EveryPictureInOrderWithItsTimeFromZero) {
    const Clip& c = GetParam();
    ASSERT_TRUE(dec->OpenMediaFile(Make(c)));
    // Before the first Decode no picture is held, so there is no time yet.
    EXPECT_EQ(dec->CurrentFrameTime(), kNoMediaTime);
    int n = 0;
    while (dec->Decode()) {
        EXPECT_EQ(Index(), n) << "picture " << n;
        // The 1000 tolerance allows one millisecond of container time rounding around the exact
        // frame time.
        EXPECT_NEAR(double(dec->CurrentFrameTime()), double(FrameTime(c, n)), 1000) << "picture " << n;
        ++n;
    }
    EXPECT_EQ(n, c.frames);
    EXPECT_TRUE(dec->EndReached());
    // Once the end is reached, further Decode calls keep failing and do not move off the last
    // picture.
    EXPECT_FALSE(dec->Decode());
    EXPECT_EQ(Index(), c.frames - 1) << "the last picture stays held";
}

INSTANTIATE_TEST_SUITE_P(Containers, DecodeEveryContainer, ::testing::ValuesIn(kClips),
                         [](const auto& p) {
                             std::string n = p.param.name;
                             // Test names may hold only letters, digits and '_', so "h264.mp4"
                             // becomes "h264_mp4".
                             for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });
