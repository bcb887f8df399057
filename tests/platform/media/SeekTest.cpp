#include "tests/platform/media/MediaTestSupport.h"

#include <algorithm>
#include <vector>

using namespace clipmint;
using mediatest::IndexClip;
using mediatest::NextKeyJump;

namespace {

// The callers' accurate seek: a seek without flags, then BACKWARD, then ANY, each followed by one
// picture, until one lands at or before the target; then pictures forward up to the target.
bool AccurateSeek(TVideoDecoder& d, TMediaTime target) {
    bool landed = false;
    for (int flags : {kSeekNone, kSeekBackward, kSeekAny}) {
        if (d.Seek(flags, target) && d.Decode() && d.CurrentFrameTime() <= target) {
            landed = true;
            break;
        }
    }
    if (!landed)
        return false;
    while (d.CurrentFrameTime() < target) {
        if (!d.Decode())
            return false;
    }
    return true;
}

} // namespace

class SeekEveryContainer : public mediatest::WithDecoder, public ::testing::WithParamInterface<IndexClip> {
  protected:
    void SetUp() override {
        mediatest::WithDecoder::SetUp();
        const IndexClip& c = GetParam();
        const std::string file = mediatest::MakeClip(c);
        keys = mediatest::KeyPictures(file);
        ASSERT_TRUE(dec->OpenMediaFile(file));
        while (dec->Decode())
            times.push_back(dec->CurrentFrameTime());
        ASSERT_EQ(int(times.size()), c.frames);
        ASSERT_GE(keys.size(), 2u);
    }
    // The key picture after k, the key picture before k (k itself when none), by ffprobe's reading.
    int NextKey(int k) const {
        for (int key : keys)
            if (key > k)
                return key;
        return -1;
    }
    int PreviousKey(int k) const {
        int before = k;
        for (int key : keys)
            if (key < k)
                before = key;
        return before;
    }
    std::vector<TMediaTime> times;
    std::vector<int> keys;
};

TEST_P(SeekEveryContainer, AccurateSeekLandsOnTheExactPicture) {
    const int last = int(times.size()) - 1;
    for (int k : {0, 1, 5, keys[1] - 1, keys[1], keys[1] + 1, last / 2, last - 1, last, 3}) {
        ASSERT_TRUE(AccurateSeek(*dec, times[k])) << "picture " << k;
        EXPECT_EQ(dec->CurrentFrameTime(), times[k]);
        EXPECT_EQ(Index(), k);
    }
    // Between two pictures: the later one.
    ASSERT_TRUE(AccurateSeek(*dec, times[7] + 1));
    EXPECT_EQ(Index(), 8);
    // Beyond the last picture: no picture to land on.
    EXPECT_FALSE(AccurateSeek(*dec, times[last] + 10 * (times[1] - times[0])));
    EXPECT_TRUE(dec->EndReached());
    // A seek clears the end and the time.
    ASSERT_TRUE(dec->Seek(kSeekBackward, 0));
    EXPECT_FALSE(dec->EndReached());
    EXPECT_EQ(dec->CurrentFrameTime(), kNoMediaTime);
    ASSERT_TRUE(dec->Decode());
    EXPECT_EQ(Index(), 0);
}

TEST_P(SeekEveryContainer, KeyFrameJumpsLandOnKeyPictures) {
    const IndexClip& c = GetParam();
    for (int k : {0, keys[1] - 1, keys[1], keys[1] + 2}) {
        ASSERT_TRUE(AccurateSeek(*dec, times[k]));
        if (c.nextKey == NextKeyJump::None) {
            // Nothing to seek forward by: the jump fails and the picture stays.
            EXPECT_FALSE(dec->JumpToNextKeyFrame());
            EXPECT_EQ(Index(), k);
            continue;
        }
        ASSERT_TRUE(dec->JumpToNextKeyFrame()) << "from " << k;
        const int landed = Index();
        if (c.nextKey == NextKeyJump::Exact) {
            EXPECT_EQ(landed, NextKey(k)) << "from " << k;
        } else { // the demuxer's own seek, by decoding times: a later key picture
            EXPECT_GT(landed, k);
            EXPECT_NE(std::find(keys.begin(), keys.end(), landed), keys.end()) << landed;
        }
        EXPECT_EQ(dec->CurrentFrameTime(), times[landed]);
    }
    const int last = int(times.size()) - 1;
    for (int k : {last, keys[1] + 2, keys[1], 2, 0}) {
        ASSERT_TRUE(AccurateSeek(*dec, times[k]));
        ASSERT_TRUE(dec->JumpToPreviousKeyFrame()) << "from " << k;
        const int landed = Index();
        if (c.nextKey == NextKeyJump::Exact) {
            EXPECT_EQ(landed, PreviousKey(k)) << "from " << k;
        } else { // without presentation times: a key picture at or before that one
            EXPECT_LE(landed, PreviousKey(k)) << "from " << k;
            EXPECT_NE(std::find(keys.begin(), keys.end(), landed), keys.end()) << landed;
        }
    }
}

TEST_P(SeekEveryContainer, NoKeyFrameAheadKeepsThePictureShown) {
    const int last = int(times.size()) - 1;
    if (NextKey(last - 1) != -1)
        GTEST_SKIP() << "the clip ends on a key picture";
    ASSERT_TRUE(AccurateSeek(*dec, times[last - 1]));
    EXPECT_FALSE(dec->JumpToNextKeyFrame());
    EXPECT_EQ(Index(), last - 1);
    EXPECT_EQ(dec->CurrentFrameTime(), times[last - 1]);
    ASSERT_TRUE(dec->Decode());
    EXPECT_EQ(Index(), last);
}

TEST_P(SeekEveryContainer, BackOneFrameStepsToThePictureBefore) {
    for (int k : {keys[1] + 1, keys[1], 1, int(times.size()) - 1}) {
        ASSERT_TRUE(AccurateSeek(*dec, times[k]));
        ASSERT_TRUE(dec->BackOneFrame()) << "from " << k;
        EXPECT_EQ(Index(), k - 1) << "from " << k;
        EXPECT_EQ(dec->CurrentFrameTime(), times[k - 1]);
        ASSERT_TRUE(dec->Decode()); // forward again: the picture it came from
        EXPECT_EQ(Index(), k);
        if (k + 1 < int(times.size())) {
            ASSERT_TRUE(dec->Decode());
            EXPECT_EQ(Index(), k + 1) << "from " << k;
        } else {
            EXPECT_FALSE(dec->Decode());
        }
    }
    // Repeated steps back walk picture by picture.
    ASSERT_TRUE(AccurateSeek(*dec, times[keys[1] + 2]));
    for (int k = keys[1] + 1; k >= keys[1] - 2; --k) {
        ASSERT_TRUE(dec->BackOneFrame());
        EXPECT_EQ(Index(), k);
    }
    // On the first picture there is nothing before it: it stays.
    ASSERT_TRUE(AccurateSeek(*dec, 0));
    EXPECT_TRUE(dec->BackOneFrame());
    EXPECT_EQ(Index(), 0);
    ASSERT_TRUE(dec->Decode());
    EXPECT_EQ(Index(), 1);
}

INSTANTIATE_TEST_SUITE_P(Containers, SeekEveryContainer, ::testing::ValuesIn(mediatest::kIndexClips),
                         [](const auto& p) { return mediatest::ParamName(p.param); });
