#include "tests/platform/media/MediaTestSupport.h"

#include <fstream>

using namespace clipmint;
using mediatest::CachedMedia;

class DamagedStreams : public mediatest::WithDecoder {};

TEST_F(DamagedStreams, AStreamThatNeverGivesAPictureEnds) {
    // Every parameter set removed: each of the 1200 packets fails to decode.
    const std::string file = CachedMedia(
        "no-parameter-sets.ts",
        "-f lavfi -i testsrc=s=64x48:r=100:d=12 -c:v libx264 -bsf:v 'filter_units=remove_types=7|8'");
    ASSERT_TRUE(dec->OpenMediaFile(file));
    EXPECT_FALSE(dec->Decode());
    EXPECT_TRUE(dec->EndReached());
    EXPECT_EQ(dec->CurrentFrameTime(), kNoMediaTime);
    EXPECT_FALSE(dec->Decode());
    TFrameBitmap bmp;
    bmp.SetSize(3, 2);
    EXPECT_FALSE(dec->RenderFrameToBitmap(bmp)); // no picture held: the bitmap is left alone
    EXPECT_EQ(bmp.Width(), 3);
    // A seek clears the end; the stream still ends without a picture.
    if (dec->Seek(kSeekBackward, 0)) {
        EXPECT_FALSE(dec->EndReached());
        EXPECT_FALSE(dec->Decode());
        EXPECT_TRUE(dec->EndReached());
    }
}

TEST_F(DamagedStreams, ATruncatedFileEndsAfterItsLastPictures) {
    const std::string whole = mediatest::IndexVideo(
        "faststart-160x120.mp4", "-c:v libx264 -g 12 -qp 10 -movflags +faststart", 160, 120);
    testsupport::TempDir tmp;
    const std::string cut = tmp.file("cut.mp4");
    const std::string bytes = testsupport::ReadFile(whole);
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() * 2 / 3));
    ASSERT_TRUE(dec->OpenMediaFile(cut));
    int n = 0;
    while (dec->Decode()) {
        EXPECT_EQ(Index(), n);
        ++n;
    }
    EXPECT_GT(n, 10);
    EXPECT_LT(n, 50);
    EXPECT_TRUE(dec->EndReached());
    EXPECT_EQ(Index(), n - 1); // the last picture stays held
}

TEST_F(DamagedStreams, APictureSizeChangeRendersEachPictureAtItsOwnSize) {
    // Two raw streams of different sizes one after the other, each counting from 0.
    const std::string small = mediatest::IndexVideo("size-a.h264", "-c:v libx264 -qp 10", 64, 48, "25", 0.4);
    const std::string large = mediatest::IndexVideo("size-b.h264", "-c:v libx264 -qp 10", 96, 72, "25", 0.4);
    testsupport::TempDir tmp;
    const std::string joined = tmp.file("joined.h264");
    std::ofstream(joined, std::ios::binary) << testsupport::ReadFile(small) << testsupport::ReadFile(large);
    ASSERT_TRUE(dec->OpenMediaFile(joined));
    std::vector<std::pair<int, int>> seen; // width, index
    TFrameBitmap bmp;
    while (dec->Decode()) {
        ASSERT_TRUE(dec->RenderFrameToBitmap(bmp));
        EXPECT_EQ(bmp.Height() * 4, bmp.Width() * 3);
        seen.emplace_back(bmp.Width(), mediatest::ReadIndex(bmp));
    }
    ASSERT_EQ(seen.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(seen[i], std::make_pair(i < 10 ? 64 : 96, i % 10)) << i;
}

TEST_F(DamagedStreams, PicturesWithoutTimeStampsFollowThePreviousOne) {
    // A raw stream read again from its start after a seek carries no time stamps at all.
    const auto& clip = mediatest::kIndexClips[5];
    ASSERT_STREQ(clip.name, "raw.h264");
    ASSERT_TRUE(dec->OpenMediaFile(mediatest::MakeClip(clip)));
    ASSERT_TRUE(dec->Seek(kSeekBackward, 600000));
    int n = 0;
    while (dec->Decode()) {
        EXPECT_EQ(dec->CurrentFrameTime(), mediatest::ClipFrameTime(clip, Index())) << n;
        ++n;
    }
    EXPECT_EQ(n, clip.frames);
}
