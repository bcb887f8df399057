/*
 * Checks the stream classes' contracts. TMemoryStream's Read returns short counts while ReadBuffer
 * throws, SetSize pulls the position back, and writing past the end zero-fills the gap.
 * TFileStream throws on each open mode error and on short writes. TSafeFileWriter leaves the
 * target as it was unless Commit is called.
 */
#include "platform/core/Stream.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace clipmint;
namespace fs = std::filesystem;

using testsupport::ReadFile;

TEST(MemoryStream, ReadWriteSeekAndSize) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    EXPECT_EQ(m.Size(), 5);
    m.SetPosition(1);
    char buf[8] = {};
    // Only 4 bytes remain after position 1, so Read returns 4 instead of 8.
    EXPECT_EQ(m.Read(buf, 8), 4);
    EXPECT_STREQ(buf, "ello");
    m.SetPosition(3);
    // From position 3, only 2 of the 3 requested bytes remain, so the exact-count ReadBuffer
    // throws.
    EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
    m.SetSize(2);
    // Shrinking below the position (3) pulls the position back to the new size, 2.
    EXPECT_EQ(m.Position(), 2);
    m.Seek(10, TSeekOrigin::soBeginning);
    m.WriteBuffer("x", 1); // writing past the end zero-fills the gap
    // The size is the 10 bytes of offset plus the 1 written byte; bytes 2 to 9 are the zero fill.
    EXPECT_EQ(m.Size(), 11);
    EXPECT_EQ(m.Memory()[5], 0);
    EXPECT_THROW(m.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

TEST(FileStream, OpenModesAndErrors) {
    const testsupport::TempDir tmp;
    const auto& dir = tmp.path();
    const auto name = (dir / "a.bin").string();
    {
        TFileStream f(name, TFileMode::fmCreate);
        f.WriteBuffer("abcdef", 6);
        // Truncating the open file to 4 bytes leaves "abcd" for the read below.
        f.SetSize(4);
        EXPECT_EQ(f.Size(), 4);
    }
    {
        TFileStream f(name, TFileMode::fmOpenRead);
        char b[4];
        f.ReadBuffer(b, 4);
        EXPECT_EQ(std::string(b, 4), "abcd");
        EXPECT_THROW(f.ReadBuffer(b, 1), EReadError);
        EXPECT_THROW(f.WriteBuffer("z", 1), EWriteError); // read-only: the short write is reported
    }
    EXPECT_THROW(TFileStream((dir / "missing" / "x").string(), TFileMode::fmOpenRead), EFOpenError);
    // Opening a folder fails the same way as a path whose folder does not exist.
    EXPECT_THROW(TFileStream(dir.string(), TFileMode::fmOpenRead), EFOpenError);
}

TEST(FileStream, ShortWriteOnFullDeviceRaises) {
    // The test is skipped on systems without the always-full device.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP();
    TFileStream f("/dev/full", TFileMode::fmOpenReadWrite);
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
}

TEST(SafeFileWriter, ReplacesOnlyOnCommit) {
    const testsupport::TempDir tmp;
    const auto& dir = tmp.path();
    const auto target = dir / "out.gif";
    { std::ofstream(target) << "old contents"; }
    {
        TSafeFileWriter w(target.string());
        w.Stream().WriteBuffer("new", 3);
        // no commit: as when an error interrupts the save
    }
    EXPECT_EQ(ReadFile(target.string()), "old contents");
    {
        TSafeFileWriter w(target.string());
        w.Stream().WriteBuffer("new", 3);
        w.Commit();
    }
    EXPECT_EQ(ReadFile(target.string()), "new");
    // A single entry left after Commit means the temporary file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file left";
}
