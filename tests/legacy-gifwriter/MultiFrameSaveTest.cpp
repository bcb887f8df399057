// The multi-frame save: the same bytes as writing the first frame and inserting every later one,
// its progress, an abort, and the list's edge cases.
#include "tests/legacy-gifwriter/LegacyTestSupport.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace clipmint;
using namespace clipmint::legacy;
using namespace legacytest;

namespace {

// Fills a list with n frames of the test animation; every third frame at other bits, delays that
// differ, and the transparent colour black as the legacy program sets it.
void Fill(TMultiImageView& list, int n, bool alpha, int w = 24, int h = 16) {
    // Frame i gets alpha only on odd i when alpha is asked for, and every third frame (i = 2, 5,
    // 8, ...) is written at 4 bits instead of 8.
    for (int i = 0; i < n; ++i)
        Append(list, AnimationFrame(i, w, h, alpha && i % 2 == 1, i % 4 == 3 ? 5 : 0), [&](TIOParams& p) {
            p.BitsPerSample = i % 3 == 2 ? 4 : 8;
            // Earlier frames cycle through delays 3 to 7 (i = 0 gives 3, i = 4 gives 7, i = 5
            // gives 3 again), while the last frame gets -1.
            p.GifDelay = i == n - 1 ? -1 : 3 + i % 5;
            // Only frame 0 is left without transparency.
            p.GifTransparent = i > 0;
        });
}

// The stream save is compared with SaveByInsertion(list, false) and the file save with
// SaveByInsertion(list, true). This is done for one frame, for a few frames and for 17 frames,
// each with alpha on odd frames and without it.
TEST(LegacyMultiFrameSave, SameBytesAsInsertingFrameByFrame) {
    for (const int n : {1, 2, 3, 17}) {
        for (const bool alpha : {false, true}) {
            TMultiImageView list;
            Fill(list, n, alpha);
            const Bytes byInsertion = SaveByInsertion(list, false);
            const Bytes byInsertionLooped = SaveByInsertion(list, true);
            EXPECT_EQ(SaveToStream(list), byInsertion) << n << " frames, alpha " << alpha;
            testsupport::TempDir dir;
            list.MultiIO().SaveFramesToGIFFile(dir.file("a.gif"));
            EXPECT_EQ(ToBytes(testsupport::ReadFile(dir.file("a.gif"))), byInsertionLooped)
                << n << " frames, alpha " << alpha;
        }
    }
}

// Each case changes only frame 0's parameters. With n = 1 that frame is also the last one.
TEST(LegacyMultiFrameSave, SameBytesForUnusualFirstFrames) {
    struct Case {
        const char* what;
        std::function<void(TIOParams&)> set;
    };
    const Case cases[] = {
        {"87a header", [](TIOParams& p) { p.GifHeaderText = "GIF87a"; }},
        {"short header", [](TIOParams& p) { p.GifHeaderText = "GIF"; }},
        {"not a GIF header", [](TIOParams& p) { p.GifHeaderText = "XYZ89a"; }},
        {"comments",
         [](TIOParams& p) {
             // At 400 characters, the second comment is longer than one 255-byte GIF data
             // sub-block can carry.
             p.GifComments = {"made here", std::string(400, 'c')};
         }},
        {"interlaced", [](TIOParams& p) { p.GifInterlaced = true; }},
        {"one bit", [](TIOParams& p) { p.BitsPerSample = 1; }},
    };
    for (const Case& c : cases) {
        for (const int n : {1, 3}) {
            TMultiImageView list;
            Fill(list, n, false);
            c.set(list.ImageParams(0));
            // With n = 1 this also overrides the first frame's case, so for example the interlaced
            // single frame is saved at 1 bit as well.
            list.ImageParams(n - 1).BitsPerSample = 1; // a 1-bit request on a many-coloured picture
            const Bytes expected = SaveByInsertion(list, true);
            testsupport::TempDir dir;
            list.MultiIO().SaveFramesToGIFFile(dir.file("a.gif"));
            EXPECT_EQ(ToBytes(testsupport::ReadFile(dir.file("a.gif"))), expected) << c.what << ", " << n;
            EXPECT_EQ(SaveToStream(list), SaveByInsertion(list, false)) << c.what << ", " << n;
        }
    }
}

// Each frame of the second list gets an alpha channel through a GetImage, EnsureAlphaChannel,
// PutImage round trip. Its stream save must still match the list that never had one, byte for
// byte.
TEST(LegacyMultiFrameSave, OpaqueAlphaPlaneIsWrittenAsNoPlane) {
    TMultiImageView plain, opaque;
    Fill(plain, 3, false);
    Fill(opaque, 3, false);
    for (int i = 0; i < 3; ++i) {
        TImageBitmap b;
        opaque.GetImage(i, b);
        b.EnsureAlphaChannel();
        opaque.PutImage(i, b);
    }
    EXPECT_EQ(SaveToStream(opaque), SaveToStream(plain));
}

TEST(LegacyMultiFrameSave, ProgressPerFrameThenHundredAndFinish) {
    TMultiImageView list;
    Fill(list, 3, false);
    std::vector<int> seen;
    int finished = 0;
    list.OnProgress = [&](TMultiImageIO*, int percent) { seen.push_back(percent); };
    list.OnFinishWork = [&](TMultiImageIO*) { ++finished; };
    testsupport::TempDir dir;
    list.MultiIO().SaveFramesToGIFFile(dir.file("a.gif"));
    // Progress reports i * 100 / 3 per frame (0, 33, 66) with integer division, then a separate
    // 100 at the end.
    EXPECT_EQ(seen, (std::vector<int>{0, 33, 66, 100}));
    EXPECT_EQ(finished, 1);
}

TEST(LegacyMultiFrameSave, EmptyListMakesAnEmptyFileAndStillFinishes) {
    TMultiImageView list;
    std::vector<int> seen;
    list.OnProgress = [&](TMultiImageIO*, int percent) { seen.push_back(percent); };
    testsupport::TempDir dir;
    list.MultiIO().SaveFramesToGIFFile(dir.file("a.gif"));
    EXPECT_EQ(testsupport::ReadFile(dir.file("a.gif")), "");
    // An empty list reports no per-frame progress, only the closing 100.
    EXPECT_EQ(seen, (std::vector<int>{100}));
    // An entry that never got a picture is written as a frame without pixels.
    TMultiImageView blank;
    blank.AppendEmptyImage();
    const Bytes g = SaveToStream(blank);
    // 13 bytes are the 6-byte header plus the 7-byte logical screen descriptor.
    ASSERT_GE(g.size(), 13u);
    // Bytes 6 to 9 hold the little-endian screen width and height, so an entry without a picture
    // gives a 0 x 0 screen.
    EXPECT_EQ(Bytes(g.begin() + 6, g.begin() + 10), (Bytes{0, 0, 0, 0}));
    // 0x3B is the GIF trailer, so the file is still closed properly.
    EXPECT_EQ(g.back(), 0x3B);
    // An IO object with no view behind it writes nothing at all to the stream.
    TMultiImageIO detached;
    TMemoryStream s;
    detached.SaveFramesToGIFStream(s);
    EXPECT_EQ(s.Size(), 0);
}

TEST(LegacyMultiFrameSave, AbortFromProgressKeepsACompleteGifOfTheFramesSoFar) {
    TMultiImageView list, firstTwo;
    Fill(list, 5, false);
    for (int i = 0; i < 2; ++i) {
        TImageBitmap b;
        list.GetImage(i, b);
        const TIOParams p = list.ImageParams(i);
        // q = p copies the whole parameter set, delays and bit depth included, so firstTwo's
        // insertion save is the exact expected prefix.
        Append(firstTwo, b, [&](TIOParams& q) { q = p; });
    }
    list.OnProgress = [](TMultiImageIO* io, int percent) {
        // With 5 frames the reports step by 20.
        if (percent == 20) // after the second frame
            io->AbortRequested = true;
    };
    testsupport::TempDir dir;
    list.MultiIO().SaveFramesToGIFFile(dir.file("a.gif"));
    // The aborted file must equal a complete, looped GIF of frames 0 and 1, trailer included.
    EXPECT_EQ(ToBytes(testsupport::ReadFile(dir.file("a.gif"))), SaveByInsertion(firstTwo, true));
}

TEST(LegacyMultiFrameSave, SelectedOnlyWritesTheSelectedImagesInOrder) {
    TMultiImageView list, picked;
    Fill(list, 5, false);
    Fill(picked, 5, false);
    list.SetSelected(1, true);
    list.SetSelected(3, true);
    picked.RemoveAllImages();
    for (int i : {1, 3}) {
        TImageBitmap b;
        list.GetImage(i, b);
        const TIOParams p = list.ImageParams(i);
        Append(picked, b, [&](TIOParams& q) { q = p; });
    }
    TMemoryStream s;
    // The second argument restricts the save to the selected images, here 1 and 3, which must come
    // out in list order.
    list.MultiIO().SaveFramesToGIFStream(s, true);
    EXPECT_EQ(s.Bytes(), SaveToStream(picked));
}

} // namespace
