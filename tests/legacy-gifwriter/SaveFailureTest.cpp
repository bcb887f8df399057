// A save that fails reaches the caller as an error and leaves the file it was to replace byte for
// byte, with no temporary file beside it: a read-only folder, a full disk, a short stream.
#include "tests/legacy-gifwriter/LegacyTestSupport.h"

#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace clipmint;
using namespace clipmint::legacy;
using namespace legacytest;

namespace {

namespace fs = std::filesystem;

void FillLarge(TMultiImageView& list, int n) {
    for (int i = 0; i < n; ++i)
        Append(list, AnimationFrame(i, 160, 120, false), [](TIOParams& p) { p.GifDelay = 4; });
}

size_t FilesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
}

const std::string kOld = "the old file, which must survive";

// Saves a list of `frames` frames to name in a forked child, after `prepare` has run there, and tells
// how the save ended: 0 saved, 1 raised E, 2 anything else.
template <typename E>
int SaveInChild(const std::string& name, int frames, const std::function<void()>& prepare) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        prepare();
        int code = 2;
        try {
            TMultiImageView list;
            FillLarge(list, frames);
            list.MultiIO().SaveFramesToGIFFile(name);
            code = 0;
        } catch (const E&) {
            code = 1;
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LegacySaveFailure, ReadOnlyFolderRaisesAndKeepsTheOldFile) {
    testsupport::TempDir dir;
    const fs::path folder = dir.path() / "ro";
    fs::create_directory(folder);
    const std::string name = (folder / "a.gif").string();
    std::ofstream(name) << kOld;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    // In a child, which gives up root's right to write anywhere when it has it.
    const int outcome = SaveInChild<EFOpenError>(name, 2, [] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
    });
    EXPECT_EQ(outcome, 1);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(testsupport::ReadFile(name), kOld);
    EXPECT_EQ(FilesIn(folder), 1u);
}

// Saves in a child whose files may not grow beyond limit bytes (a full disk to the writer).
int SaveWithFileSizeLimit(const std::string& name, rlim_t limit) {
    return SaveInChild<EWriteError>(name, 6, [limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
    });
}

TEST(LegacySaveFailure, FullDiskRaisesAndKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string name = dir.file("a.gif");
    std::ofstream(name) << kOld;
    // Full during the first frame, and during a later one.
    for (const rlim_t limit : {rlim_t{100}, rlim_t{40000}}) {
        EXPECT_EQ(SaveWithFileSizeLimit(name, limit), 1) << limit;
        EXPECT_EQ(testsupport::ReadFile(name), kOld) << limit;
        EXPECT_EQ(FilesIn(dir.path()), 1u) << "no temporary left, limit " << limit;
    }
    EXPECT_EQ(SaveWithFileSizeLimit(name, RLIM_INFINITY), 0);
    EXPECT_EQ(testsupport::ReadFile(name).substr(0, 6), "GIF89a");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(LegacySaveFailure, FrameThatCannotBeWrittenKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string name = dir.file("a.gif");
    std::ofstream(name) << kOld;
    TMultiImageView list;
    FillLarge(list, 3);
    list.ImageParams(2).GifLeft = 70000;
    EXPECT_THROW(list.MultiIO().SaveFramesToGIFFile(name), ELegacyGIFError);
    EXPECT_EQ(testsupport::ReadFile(name), kOld);
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(LegacySaveFailure, ExistingTargetIsReplacedWholeWithItsPermissions) {
    testsupport::TempDir dir;
    const std::string name = dir.file("a.gif");
    std::ofstream(name) << kOld;
    fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TMultiImageView list;
    FillLarge(list, 2);
    const Bytes expected = SaveByInsertion(list, true);
    list.MultiIO().SaveFramesToGIFFile(name);
    EXPECT_EQ(ToBytes(testsupport::ReadFile(name)), expected);
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// A stream that takes only its first `room` bytes.
class TShortStream final : public TStream {
  public:
    explicit TShortStream(int64_t room) : room_(room) {}
    int64_t Read(void* b, int64_t n) override { return mem_.Read(b, n); }
    int64_t Write(const void* b, int64_t n) override {
        const int64_t take = std::max<int64_t>(0, std::min(n, room_ - mem_.Position()));
        return mem_.Write(b, take);
    }
    int64_t Seek(int64_t o, TSeekOrigin w) override { return mem_.Seek(o, w); }
    int64_t Size() const override { return mem_.Size(); }
    void SetSize(int64_t s) override { mem_.SetSize(s); }

  private:
    int64_t room_;
    TMemoryStream mem_;
};

TEST(LegacySaveFailure, InStreamShortWritesSetTheAbortFlagOrRaise) {
    TMultiImageView list;
    FillLarge(list, 3);
    const size_t whole = SaveToStream(list).size();
    std::vector<int> seen;
    list.MultiIO().OnProgress = [&](TMultiImageIO*, int percent) { seen.push_back(percent); };

    TShortStream firstFrame(200); // full in the first frame's colour table
    list.MultiIO().SaveFramesToGIFStream(firstFrame);
    EXPECT_TRUE(list.MultiIO().AbortRequested);
    EXPECT_EQ(seen, (std::vector<int>{0, 100})) << "no later frame, progress still ends with 100";

    TShortStream laterFrame(static_cast<int64_t>(whole) - 100);
    EXPECT_THROW(list.MultiIO().SaveFramesToGIFStream(laterFrame), EWriteError);
}

} // namespace
