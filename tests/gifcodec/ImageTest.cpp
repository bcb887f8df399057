/*
 * Tests the image object through its public calls: when a save must refuse and leave streams and
 * files untouched, which GIF version a save picks, how progress and change notices are sent, who
 * owns frames, what Assign copies, and how failed or short writes surface. Frames are built
 * directly with the shared helpers and saved to in-memory streams, except where a test works on
 * files in a temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "gifcodec/FrameOptimizer.h"
#include "gifcodec/GifError.h"
#include "tests/gifcodec/GifTestUtil.h"
#include "tests/support/TestSupport.h"

using namespace clipmint;
using giftest::Bytes;

namespace {

// A 2 x 2 frame with every pixel set to value; the returned reference lets a test move or edit the
// frame after adding it.
TGIFSubImage& SmallFrame(TGIFImage& image, uint8_t value = 1) {
    return giftest::AddRawFrame(image, 2, 2, Bytes(4, value), 2);
}

// Both saves raise "Unsupported GIF version" before they write a byte or touch a file.
void ExpectNothingWritten(TGIFImage& image) {
    // Raising the error is not enough: the stream must still be empty, and for the file save the
    // directory must hold nothing at all.
    TMemoryStream ms;
    EXPECT_EQ(giftest::GifErrorOf([&] { image.SaveToStream(ms); }), "Unsupported GIF version");
    EXPECT_EQ(ms.Size(), 0);
    testsupport::TempDir dir;
    EXPECT_EQ(giftest::GifErrorOf([&] { image.SaveToFile(dir.file("none.gif")); }),
              "Unsupported GIF version");
    // Checking the whole directory catches the target name and any other file the save might have
    // created beside it.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace

TEST(GifImage, EmptyImageWritesNothing) {
    TGIFImage image;
    EXPECT_TRUE(image.Empty());
    // Without frames the required version is 0, and both saves then raise the version error.
    EXPECT_EQ(image.RequiredVersion(), 0);
    ExpectNothingWritten(image);
}

TEST(GifImage, AnImageWithoutPixelsIsNotWritten) {
    // Frames whose sides hold no pixel, each with a delay, a loop block on the first or not, saved as
    // they are or after the converter's optimisation: no save writes a byte, as without frames.
    using Sizes = std::vector<std::pair<int, int>>;
    // Three frame lists mixing zero-width and zero-height frames, times loop block on or off,
    // times optimised or not: twelve images, none of which may write a byte.
    for (const Sizes& sizes : {Sizes{{0, 0}, {4, 0}}, Sizes{{0, 4}}, Sizes{{4, 0}, {0, 4}, {0, 0}}})
        for (const bool loop : {false, true})
            for (const bool optimize : {false, true}) {
                SCOPED_TRACE(std::to_string(sizes.size()) + " frames, loop " + std::to_string(loop) +
                             ", optimized " + std::to_string(optimize));
                TGIFImage image;
                for (const auto& [w, h] : sizes) {
                    TGIFSubImage& f = giftest::AddRawFrame(image, w, h, {}, 2);
                    auto gce = std::make_unique<TGIFGraphicControlExtension>(f);
                    gce->SetFrameDelay(10);
                    f.Extensions().AppendItem(std::move(gce));
                }
                if (loop)
                    image.FrameAt(0).Extensions().InsertItem(
                        0, std::make_unique<TGIFAppExtNSLoop>(image.FrameAt(0)));
                if (optimize)
                    image.OptimizeFrames(foCropTransparent | foMaskUnchanged | foDropRedundant | foSortTables,
                                         plTrueColor);
                ExpectNothingWritten(image);
            }
}

TEST(GifImage, AFrameReachingPastTheGifLimitIsNotWritten) {
    // A 1 x 1 frame, then one at x 65535, then a block of no known type: the read fails and keeps the
    // frames, and the second one saved would make a file that no reader takes.
    const Bytes frame = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
    // A 64 x 64 screen whose flags byte sets a global table of size field 0, that is two colours,
    // which the six bytes after it supply.
    Bytes file = {'G', 'I', 'F', '8', '9', 'a', 64, 0, 64, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    file.insert(file.end(), frame.begin(), frame.end());
    file.insert(file.end(), frame.begin(), frame.end());
    // Counting frame.size() back from the end lands on the second frame's separator; offsets 1 and
    // 2 hold its left position little-endian, so 0xFF 0xFF puts it at x 65535, and with width 1
    // its right edge reaches 65536.
    file[file.size() - frame.size() + 1] = 0xFF;
    file[file.size() - frame.size() + 2] = 0xFF;
    file.push_back(0x04);
    TGIFImage image;
    auto in = giftest::StreamOf(file);
    EXPECT_EQ(giftest::GifErrorOf([&] { image.LoadFromStream(*in); }),
              "Image dimensions exceed the GIF limit of 65535 pixels");
    ASSERT_EQ(image.FrameCount(), 2);
    TMemoryStream out;
    // Saving checks frame bounds again and fails on the same limit before the first byte reaches
    // the stream.
    EXPECT_EQ(giftest::GifErrorOf([&] { image.SaveToStream(out); }),
              "Image dimensions exceed the GIF limit of 65535 pixels");
    EXPECT_EQ(out.Size(), 0);
}

TEST(GifImage, VersionFollowsTheFrames) {
    TGIFImage image;
    TGIFSubImage& f = SmallFrame(image);
    TMemoryStream ms;
    image.SaveToStream(ms);
    // One plain frame with no sorted table saves with the GIF87a signature and ends in the trailer
    // byte 0x3B.
    EXPECT_EQ(std::string(ms.Bytes().begin(), ms.Bytes().begin() + 6), "GIF87a");
    EXPECT_EQ(ms.Bytes().back(), 0x3B);
    image.GlobalColorMap().AppendColor(clBlack);
    image.GlobalColorMap().SetSorted(true); // the header alone does not count
    // A sorted global table holding a colour raises the required version to 1, and a sorted local
    // table on a frame raises it to 2.
    EXPECT_EQ(image.RequiredVersion(), 1);
    f.LocalColorMap().SetSorted(true);
    EXPECT_EQ(image.RequiredVersion(), 2);
}

TEST(GifImage, SaveReportsProgressPerFrame) {
    TGIFImage image;
    SmallFrame(image);
    SmallFrame(image);
    SmallFrame(image);
    std::vector<std::tuple<const void*, TProgressStage, int, bool>> log;
    image.OnProgress = [&](const void* s, TProgressStage st, uint8_t p, bool redraw,
                           const std::string& text) {
        EXPECT_EQ(text, "Saving...");
        log.emplace_back(s, st, p, redraw);
    };
    TMemoryStream ms;
    image.SaveToStream(ms);
    const void* list = &image.Frames();
    // With three frames, each finished frame reports 100 * k / 3 rounded: 33, 67, 100. The start
    // and end notices come from the image and the per-frame ones from its frame list, and only the
    // end asks for a redraw.
    const std::vector<std::tuple<const void*, TProgressStage, int, bool>> expected = {
        {&image, TProgressStage::psStarting, 0, false},
        {list, TProgressStage::psRunning, 33, false},
        {list, TProgressStage::psRunning, 67, false},
        {list, TProgressStage::psRunning, 100, false},
        {&image, TProgressStage::psEnding, 100, true}};
    EXPECT_EQ(log, expected);
}

TEST(GifImage, ScreenSizeSetters) {
    TGIFImage image;
    // A 2-wide frame moved to left 3 reaches column 5, and the screen width follows it.
    SmallFrame(image).SetFrameLeft(3); // 5 wide now
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(giftest::GifErrorOf([&] { image.SetWidth(4); }), "Image width too small for contained frames");
    EXPECT_EQ(giftest::GifErrorOf([&] { image.SetHeight(1); }),
              "Image height too small for contained frames");
    // A failed setter leaves the width as it was, whether the value is narrower than the frames or
    // above the GIF limit; 65535 itself is accepted.
    EXPECT_EQ(giftest::GifErrorOf([&] { image.SetWidth(65536); }),
              "Image dimensions exceed the GIF limit of 65535 pixels");
    EXPECT_EQ(image.Width(), 5);
    image.SetWidth(65535);
    EXPECT_EQ(image.Width(), 65535);
}

TEST(GifImage, ChangesNotifyOncePerChange) {
    TGIFImage image;
    SmallFrame(image); // a 2 x 2 screen
    int changes = 0;
    image.OnChange = [&](const void* sender) {
        EXPECT_EQ(sender, &image);
        ++changes;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        int notified;
    };
    // The cases run in order on one image, so each starts from the screen the earlier ones left,
    // and the last frame lies beyond even the widened screen. Setting a side to its current value,
    // a refused setter and ResetImage each notify nothing.
    const Case cases[] = {
        {"same width", [&] { image.SetWidth(2); }, 0},
        {"same height", [&] { image.SetHeight(2); }, 0},
        {"wider", [&] { image.SetWidth(6); }, 1},
        {"taller", [&] { image.SetHeight(5); }, 1},
        {"too narrow", [&] { EXPECT_ANY_THROW(image.SetWidth(1)); }, 0},
        {"frame inside the screen", [&] { SmallFrame(image); }, 1},
        // The screen grows to hold the frame (one change), then the frame is added (another).
        {"frame beyond the screen", [&] { giftest::AddRawFrame(image, 2, 2, Bytes(4, 1), 2, 7, 0); }, 2},
        {"reset", [&] { image.ResetImage(); }, 0},
    };
    for (const Case& c : cases) {
        changes = 0;
        c.change();
        EXPECT_EQ(changes, c.notified) << c.what;
    }
}

TEST(GifImage, FramesAreOwnedAndLeaveTheirList) {
    TGIFImage image;
    auto frame = std::make_unique<TGIFSubImage>(&image);
    TGIFSubImage* raw = frame.get();
    // AddFrame returns the new frame's index and stores the very object passed in; deleting it
    // through the frame list removes it from the image.
    EXPECT_EQ(image.AddFrame(std::move(frame)), 0);
    EXPECT_EQ(&image.FrameAt(0), raw); // appended as it is
    image.Frames().DeleteItem(raw);
    EXPECT_EQ(image.FrameCount(), 0);
    // An empty pointer is refused with an error instead of being stored as a frame.
    EXPECT_EQ(giftest::GifErrorOf([&] { image.AddFrame(std::unique_ptr<TGIFSubImage>()); }),
              "Object type not supported for operation");
    EXPECT_TRUE(image.Equals(image));
    TGIFImage other;
    EXPECT_FALSE(image.Equals(other));
}

TEST(GifImage, AssignCopiesFramesAndClearsBorrowedHandlers) {
    TGIFImage source;
    giftest::WarningLog log;
    log.Attach(source);
    std::vector<std::string> progress;
    source.OnProgress = [&](const void*, TProgressStage, uint8_t p, bool, const std::string& text) {
        progress.push_back(text + std::to_string(p));
    };
    source.PaletteMethod = plGray4;
    source.EncoderKind = ekRunLength;
    SmallFrame(source, 0);
    TGIFSubImage& second = SmallFrame(source, 1);
    second.Extensions().AppendItem(std::make_unique<TGIFCommentExtension>(second));
    TGIFImage copy;
    // Assign reports through the source's progress handler: with two frames 0 at the start, 50 and
    // 100 as each frame is copied, then 100 again at the end.
    copy.Assign(&source);
    EXPECT_EQ(copy.FrameCount(), 2);
    EXPECT_EQ(copy.FrameAt(1).PixelAt(0, 0), 1);
    EXPECT_EQ(copy.FrameAt(1).Extensions().ItemCount(), 1);
    EXPECT_EQ(copy.PaletteMethod, plGray4);
    // The palette method is copied, but the encoder kind comes back as LZW and neither handler is
    // carried over, so the copy never calls the source's callbacks.
    EXPECT_EQ(copy.EncoderKind, ekLZW);
    EXPECT_FALSE(copy.OnProgress);
    EXPECT_FALSE(copy.WarningHandler);
    EXPECT_EQ(progress,
              (std::vector<std::string>{"Copying...0", "Copying...50", "Copying...100", "Copying...100"}));
    // Assigning an image to itself keeps its frames; assigning null empties it, screen size
    // included.
    copy.Assign(&copy);
    EXPECT_EQ(copy.FrameCount(), 2);
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.Width(), 0);
}

TEST(GifImage, FailedSaveKeepsTheFileItReplaces) {
    testsupport::TempDir dir;
    const std::string path = dir.file("keep.gif");
    { std::ofstream(path) << "precious"; }
    TGIFImage image;
    // Pixel 3 lies outside the frame's table, so the save fails with a colour error; the old file
    // must keep its content and no second file may remain beside it.
    TGIFSubImage& f = giftest::AddRawFrame(image, 2, 2, {0, 1, 2, 3}, 3); // index 3 is not in the table
    EXPECT_EQ(giftest::GifErrorOf([&] { image.SaveToFile(path); }), "Color not in color table");
    EXPECT_EQ(testsupport::ReadFile(path), "precious");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              1); // no temporary file left
    // Row 1, column 1 is the pixel holding 3; setting it to 2 brings every pixel into the table,
    // and the same save then replaces the file.
    f.FrameRow(1)[1] = 2;
    image.SaveToFile(path);
    EXPECT_EQ(testsupport::ReadFile(path).substr(0, 6), "GIF87a");
    EXPECT_ANY_THROW(image.SaveToFile(dir.file("missing/folder/x.gif")));
}

TEST(GifImage, EveryShortWriteFailsTheSave) {
    // A target that takes only the first `room` bytes, like a full disk.
    struct LimitedStream : TStream {
        int64_t room = 0, size = 0;
        int64_t Read(void*, int64_t) override { return 0; }
        int64_t Write(const void*, int64_t count) override {
            const int64_t n = std::min(count, room - size);
            size += n;
            return n;
        }
        int64_t Seek(int64_t, TSeekOrigin) override { return size; }
        int64_t Size() const override { return size; }
        void SetSize(int64_t) override {}
    };
    TGIFImage image;
    TGIFSubImage& f = giftest::AddRawFrame(image, 40, 3, Bytes(120, 1), 3);
    auto g = std::make_unique<TGIFGraphicControlExtension>(f);
    g->SetFrameDelay(3);
    f.Extensions().AppendItem(std::move(g));
    // full is the size of a complete save; every room from 0 to full - 1 cuts the output somewhere
    // between the signature and the trailer, and each cut must end in EWriteError, never in a
    // short file passed off as saved.
    const int64_t full = static_cast<int64_t>(giftest::Saved(image).size());
    for (int64_t room = 0; room < full; ++room) {
        LimitedStream target;
        target.room = room;
        EXPECT_THROW(image.SaveToStream(target), EWriteError) << room;
    }
}
