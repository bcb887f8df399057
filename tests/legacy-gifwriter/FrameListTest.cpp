// The frame list: entries with reset parameters, copies in and out, and frames beyond the memory
// budget kept in a disk store that goes away with the list's contents.
#include "tests/legacy-gifwriter/LegacyTestSupport.h"

#include "legacy-gifwriter/LzwEncoder.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using namespace clipmint;
using namespace clipmint::legacy;
using namespace legacytest;

namespace {

namespace fs = std::filesystem;

// Sets TMPDIR for its lifetime.
class TempFolderScope {
  public:
    explicit TempFolderScope(const std::string& dir) {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TempFolderScope() {
        if (had_)
            ::setenv("TMPDIR", old_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

  private:
    bool had_ = false;
    std::string old_;
};

// Files in dir that this process holds open, found through /proc/self/fd (a removed file shows its
// old name followed by " (deleted)").
int OpenFilesIn(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(e.path(), ec);
        if (!ec && target.string().rfind(dir.string() + "/", 0) == 0)
            ++n;
    }
    return n;
}

bool SameBitmap(const TImageBitmap& a, const TImageBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat() ||
        a.HasAlphaChannel() != b.HasAlphaChannel() || a.Palette() != b.Palette())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y) || (a.HasAlphaChannel() && a.Alpha(x, y) != b.Alpha(x, y)))
                return false;
    return true;
}

TEST(LegacyFrameList, NewEntriesHaveTheResetParameters) {
    TMultiImageView list;
    EXPECT_EQ(list.AppendEmptyImage(), 0);
    EXPECT_EQ(list.AppendEmptyImage(), 1);
    const TIOParams& p = list.ImageParams(1);
    EXPECT_EQ(p.BitsPerSample, 8);
    EXPECT_EQ(p.SamplesPerPixel, 3);
    EXPECT_EQ(p.GifHeaderText, "GIF89a");
    EXPECT_EQ(p.GifDisposal, 2);
    EXPECT_EQ(p.GifDelay, 0);
    EXPECT_FALSE(p.GifTransparent);
    EXPECT_EQ(p.GifTransparentColor, TBGR{});
    EXPECT_EQ(p.GifBackground, TBGR{});
    EXPECT_TRUE(p.GifComments.empty());
    EXPECT_EQ(p.GifLZWEncodeProc, &EncodeGIFLZW) << "the legacy encoder is installed at start-up";
    EXPECT_EQ(ImagingGlobalSettings().DefaultLZWEncodeProc, &EncodeGIFLZW);
    TImageBitmap b;
    list.GetImage(0, b);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_THROW(list.ImageParams(2), EOutOfRange);
    EXPECT_THROW(list.PutImage(-1, b), EOutOfRange);
    list.RemoveAllImages();
    EXPECT_EQ(list.ImageTotal(), 0);
}

TEST(LegacyFrameList, FramesBeyondTheBudgetGoToADiskStoreRemovedWithTheList) {
    testsupport::TempDir dir;
    TempFolderScope scope(dir.path().string());
    const int64_t frameBytes = 40 * 30 * 3;
    std::vector<TImageBitmap> frames;
    for (int i = 0; i < 6; ++i)
        frames.push_back(AnimationFrame(i, 40, 30, i == 4));
    frames[5].ConvertTo(TIEPixelFormat::ie32RGB);
    TImageBitmap paletted;
    paletted.Allocate(9, 5, TIEPixelFormat::ie8p);
    paletted.SetPaletteEntry(3, TBGR{1, 2, 3});
    paletted.Bits()[7] = 3;
    frames.push_back(paletted);
    {
        TMultiImageView list(frameBytes * 2);
        for (const TImageBitmap& f : frames)
            Append(list, f);
        EXPECT_FALSE(list.IsOnDisk(0));
        EXPECT_FALSE(list.IsOnDisk(1));
        EXPECT_TRUE(list.IsOnDisk(2));
        EXPECT_LE(list.MemoryInUse(), list.MemoryBudget());
        EXPECT_GT(list.DiskStoreSize(), 0);
        EXPECT_EQ(OpenFilesIn(dir.path()), 1) << "one store, held open";
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 0) << "and no name left behind";
        for (int i = 0; i < list.ImageTotal(); ++i) {
            TImageBitmap back;
            list.GetImage(i, back);
            EXPECT_TRUE(SameBitmap(back, frames[static_cast<size_t>(i)])) << i;
        }
        // Replacing a stored frame by one of the same size reuses its place.
        const int64_t size = list.DiskStoreSize();
        list.PutImage(3, frames[2]);
        EXPECT_EQ(list.DiskStoreSize(), size);
        TImageBitmap back;
        list.GetImage(3, back);
        EXPECT_TRUE(SameBitmap(back, frames[2]));

        // The save reads stored frames the same as ones in memory.
        TMultiImageView inMemory;
        for (int i = 0; i < list.ImageTotal(); ++i) {
            list.GetImage(i, back);
            Append(inMemory, back);
        }
        EXPECT_EQ(SaveToStream(list), SaveToStream(inMemory));

        list.RemoveAllImages();
        EXPECT_EQ(OpenFilesIn(dir.path()), 0) << "emptying the list removes the store";
        Append(list, frames[0]);
        Append(list, frames[1]);
        Append(list, frames[2]);
        EXPECT_EQ(OpenFilesIn(dir.path()), 1);
    }
    EXPECT_EQ(OpenFilesIn(dir.path()), 0) << "destroying the list removes the store";
}

// Frames that are mostly runs of one colour (the masked frames of a still picture) are kept packed
// at a fraction of their size and come back exactly; others are kept as they are.
TEST(LegacyFrameList, FramesOfLongRunsAreKeptPackedAndComeBackExactly) {
    const auto black = [](int w, int h) {
        TImageBitmap b;
        b.Allocate(w, h, TIEPixelFormat::ie24RGB);
        return b;
    };
    const auto withPatch = [&black](int w, int h, int x0, int y0, int pw, int ph) {
        TImageBitmap b = black(w, h);
        const TImageBitmap patch = testsupport::MakePicture(testsupport::Picture::PhotoLike, pw, ph, 3);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
                b.SetPixel(x0 + x, y0 + y, patch.Pixel(x, y));
        return b;
    };
    // Runs of 3, 4 and 5 pixels between single ones, then a long run, on every row.
    TImageBitmap shortRuns = black(256, 8);
    for (int y = 0; y < 8; ++y)
        for (int x : {0, 4, 9, 15, 40, 63})
            shortRuns.SetPixel(x, y, kWhite);
    TImageBitmap withAlpha = black(50, 40);
    withAlpha.EnsureAlphaChannel();
    TImageBitmap wide = black(50, 40);
    wide.ConvertTo(TIEPixelFormat::ie32RGB);
    TImageBitmap paletted;
    paletted.Allocate(50, 40, TIEPixelFormat::ie8p);
    TImageBitmap withPalette = black(50, 40); // a palette that unpacking would not give back
    withPalette.SetPaletteEntry(9, kWhite);
    const struct {
        const char* name;
        TImageBitmap frame;
        bool packed;
    } cases[] = {
        {"black, runs longer than a record", black(300, 250), true},
        {"black with a picture inside", withPatch(300, 250, 37, 20, 60, 45), true},
        {"picture at the edges", withPatch(120, 90, 0, 0, 120, 20), true},
        {"one column", black(1, 65000), true},
        {"short runs", shortRuns, true},
        {"a whole picture", AnimationFrame(0, 120, 90, false), false},
        {"alpha plane", withAlpha, false},
        {"32-bit", wide, false},
        {"paletted", paletted, false},
        {"24-bit with a palette", withPalette, false},
        {"a single pixel", black(1, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMultiImageView list;
        Append(list, c.frame);
        Append(list, c.frame);
        EXPECT_EQ(list.IsPacked(0), c.packed);
        const int64_t raw =
            int64_t{c.frame.Width()} * c.frame.Height() * BytesPerPixel(c.frame.PixelFormat()) +
            (c.frame.HasAlphaChannel() ? int64_t{c.frame.Width()} * c.frame.Height() : 0);
        if (c.packed)
            EXPECT_LE(list.MemoryInUse(), 2 * raw / 4);
        else
            EXPECT_EQ(list.MemoryInUse(), 2 * raw);
        TImageBitmap back;
        list.GetImage(0, back);
        EXPECT_TRUE(SameBitmap(back, c.frame));
        TImageBitmap scratch = AnimationFrame(1, 7, 5, true);
        EXPECT_TRUE(SameBitmap(list.ImageToRead(1, scratch), c.frame));
        // Read again into the same scratch bitmap, which now has the frame's size.
        EXPECT_TRUE(SameBitmap(list.ImageToRead(0, scratch), c.frame));
        // Replaced by a frame that does not pack, and back: the memory count follows.
        const int64_t inUse = list.MemoryInUse();
        list.PutImage(0, AnimationFrame(2, 30, 20, false));
        EXPECT_FALSE(list.IsPacked(0));
        EXPECT_EQ(list.MemoryInUse(), inUse / 2 + 30 * 20 * 3);
        list.PutImage(0, c.frame);
        EXPECT_EQ(list.IsPacked(0), c.packed);
        EXPECT_EQ(list.MemoryInUse(), inUse);
    }
    // A packed frame still goes to the disk store when even its packed form passes the budget.
    testsupport::TempDir dir;
    TempFolderScope scope(dir.path().string());
    TMultiImageView small(100);
    Append(small, withPatch(300, 250, 37, 20, 60, 45));
    EXPECT_TRUE(small.IsOnDisk(0));
    EXPECT_FALSE(small.IsPacked(0));
    EXPECT_EQ(small.MemoryInUse(), 0);
    TImageBitmap back;
    small.GetImage(0, back);
    EXPECT_TRUE(SameBitmap(back, withPatch(300, 250, 37, 20, 60, 45)));
}

TEST(LegacyFrameList, StoreThatCannotBeCreatedIsAnError) {
    TempFolderScope scope("/nonexistent-clipmint-folder");
    TMultiImageView list(0);
    list.AppendEmptyImage();
    EXPECT_THROW(list.PutImage(0, AnimationFrame(0, 8, 8, false)), EFOpenError);
}

} // namespace
