/*
 * Decodes each clip of the shared table from start to end and checks that its pictures come in
 * order, each carrying its own index, at its time from zero within 1000 microseconds. After the
 * last picture the decoder reports the end, still holding that picture.
 */
#include "tests/platform/media/MediaTestSupport.h"

#include <vector>

using namespace clipmint;

using mediatest::ClipFrameTime;
using mediatest::IndexClip;

class DecodeEveryContainer : public mediatest::WithDecoder,
                             public ::testing::WithParamInterface<IndexClip> {};

TEST_P(DecodeEveryContainer, EveryPictureInOrderWithItsTimeFromZero) {
    const IndexClip& c = GetParam();
    ASSERT_TRUE(dec->OpenMediaFile(mediatest::MakeClip(c)));
    EXPECT_EQ(dec->CurrentFrameTime(), kNoMediaTime);
    int n = 0;
    while (dec->Decode()) {
        EXPECT_EQ(Index(), n) << "picture " << n;
        EXPECT_NEAR(double(dec->CurrentFrameTime()), double(ClipFrameTime(c, n)), 1000) << "picture " << n;
        ++n;
    }
    EXPECT_EQ(n, c.frames);
    EXPECT_TRUE(dec->EndReached());
    EXPECT_FALSE(dec->Decode());
    EXPECT_EQ(Index(), c.frames - 1) << "the last picture stays held";
}

// The name generator turns "h264.mp4" into "h264_mp4", since test names take only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Containers, DecodeEveryContainer, ::testing::ValuesIn(mediatest::kIndexClips),
                         [](const auto& p) { return mediatest::ParamName(p.param); });
