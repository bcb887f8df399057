#include "Exceptions.h"
#include "Stream.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace clipmint;
namespace fs = std::filesystem;

namespace {
fs::path TempDir() {
    auto p = fs::temp_directory_path() / ("clipmint-core-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}
std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
} // namespace

TEST(MemoryStream, ReadWriteSeekAndSize) {
    TMemoryStream m;
    m.WriteBuffer("hello", 5);
    EXPECT_EQ(m.Size(), 5);
    m.SetPosition(1);
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 4);
    EXPECT_STREQ(buf, "ello");
    m.SetPosition(3);
    EXPECT_THROW(m.ReadBuffer(buf, 3), EReadError);
    m.SetSize(2);
    EXPECT_EQ(m.Position(), 2);
    m.Seek(10, TSeekOrigin::soBeginning);
    m.WriteBuffer("x", 1); // writing past the end zero-fills the gap
    EXPECT_EQ(m.Size(), 11);
    EXPECT_EQ(m.Memory()[5], 0);
    EXPECT_THROW(m.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

TEST(FileStream, OpenModesAndErrors) {
    const auto dir = TempDir();
    const auto name = (dir / "a.bin").string();
    {
        TFileStream f(name, TFileMode::fmCreate);
        f.WriteBuffer("abcdef", 6);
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
    EXPECT_THROW(TFileStream(dir.string(), TFileMode::fmOpenRead), EFOpenError);
    fs::remove_all(dir);
}

TEST(FileStream, ShortWriteOnFullDeviceRaises) {
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    TFileStream f("/dev/full", TFileMode::fmOpenReadWrite);
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
}

TEST(SafeFileWriter, ReplacesOnlyOnCommit) {
    const auto dir = TempDir();
    const auto target = dir / "out.gif";
    { std::ofstream(target) << "old contents"; }
    {
        TSafeFileWriter w(target.string());
        w.Stream().WriteBuffer("new", 3);
        // no commit: as when an error interrupts the save
    }
    EXPECT_EQ(Slurp(target), "old contents");
    {
        TSafeFileWriter w(target.string());
        w.Stream().WriteBuffer("new", 3);
        w.Commit();
    }
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
    fs::remove_all(dir);
}
