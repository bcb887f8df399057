#include "platform/core/Stream.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace clipmint;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

using testsupport::ReadFile;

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
    const testsupport::TempDir tmp;
    const auto& dir = tmp.path();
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
}

// A write the device refuses is reported, at the latest when the buffer goes out, with the file's name
// and the system's reason.
TEST(FileStream, ShortWriteOnFullDeviceRaisesWithNameAndReason) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP();
    const std::string big(100000, 'x');
    for (const bool buffered : {true, false}) {
        TFileStream f("/dev/full", TFileMode::fmOpenReadWrite);
        try {
            f.WriteBuffer(big.data(), buffered ? 1 : static_cast<int64_t>(big.size()));
            f.Flush();
            ADD_FAILURE() << "no error";
        } catch (const EWriteError& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"/dev/full\""));
            EXPECT_THAT(e.what(), HasSubstr("No space left on device"));
        }
    }
}

// The buffered file stream against the memory stream as the model: the same random mix of small and
// large reads and writes, seeks (also past the end), and size changes gives the same results and bytes.
TEST(FileStream, BufferedReadsWritesAndSeeksMatchTheMemoryStream) {
    const testsupport::TempDir tmp;
    const auto name = tmp.file("model.bin");
    std::mt19937 rng(20261217);
    auto pick = [&rng](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
    };
    TMemoryStream model;
    {
        TFileStream f(name, TFileMode::fmCreate);
        std::vector<uint8_t> data(300000), got(300000), want(300000);
        for (int step = 0; step < 4000; ++step) {
            // Mostly byte-sized transfers, now and then one larger than the buffer.
            const int64_t count = pick(0, 9) == 0 ? pick(1, 200000) : pick(1, 9);
            switch (pick(0, 5)) {
            case 0:
            case 1:
                for (int64_t i = 0; i < count; ++i)
                    data[static_cast<size_t>(i)] = static_cast<uint8_t>(pick(0, 255));
                ASSERT_EQ(f.Write(data.data(), count), count);
                model.WriteBuffer(data.data(), count);
                break;
            case 2:
            case 3: {
                const int64_t n = model.Read(want.data(), count);
                ASSERT_EQ(f.Read(got.data(), count), n) << "step " << step;
                ASSERT_TRUE(std::equal(got.begin(), got.begin() + n, want.begin())) << "step " << step;
                break;
            }
            case 4: {
                const int64_t to = pick(0, model.Size() + 10);
                const int64_t back = pick(0, std::min<int64_t>(3, to));
                ASSERT_EQ(f.Seek(to, TSeekOrigin::soBeginning), model.Seek(to, TSeekOrigin::soBeginning));
                ASSERT_EQ(f.Seek(-back, TSeekOrigin::soCurrent), model.Seek(-back, TSeekOrigin::soCurrent));
                break;
            }
            default:
                if (pick(0, 20) == 0) {
                    const int64_t size = pick(0, model.Size() + 100);
                    f.SetSize(size);
                    model.SetSize(size);
                }
                ASSERT_EQ(f.Seek(0, TSeekOrigin::soEnd), model.Seek(0, TSeekOrigin::soEnd));
                const int64_t back = pick(0, model.Size());
                ASSERT_EQ(f.Seek(-back, TSeekOrigin::soEnd), model.Seek(-back, TSeekOrigin::soEnd));
                break;
            }
            ASSERT_EQ(f.Position(), model.Position()) << "step " << step;
            ASSERT_EQ(f.Size(), model.Size()) << "step " << step;
        }
        f.Close();
    }
    const std::string bytes = ReadFile(name);
    ASSERT_EQ(bytes.size(), model.Bytes().size());
    EXPECT_EQ(std::memcmp(bytes.data(), model.Memory(), bytes.size()), 0);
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
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file left";
}

TEST(SafeFileWriter, NewFileGetsTheUmaskPermissions) {
    const testsupport::TempDir tmp;
    const mode_t old = ::umask(027);
    {
        TSafeFileWriter w(tmp.file("new.gif"));
        w.Stream().WriteBuffer("x", 1);
        w.Commit();
    }
    ::umask(old);
    EXPECT_EQ(fs::status(tmp.file("new.gif")).permissions(), fs::perms(0640));
}

// A save that outgrows the file-size limit (as on a full disk) names the file and the system's reason;
// the old file survives and no temporary file is left.
TEST(SafeFileWriter, FailedWriteNamesTheFileAndTheReason) {
    const testsupport::TempDir tmp;
    const std::string target = tmp.file("out.gif");
    { std::ofstream(target) << "old contents"; }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string message = "no error";
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100000, 100000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            TSafeFileWriter w(target);
            for (int i = 0; i < 300000; ++i)
                w.Stream().WriteBuffer("y", 1);
            w.Commit();
        } catch (const EWriteError& e) {
            message = e.what();
        }
        const ssize_t written = ::write(pipeFds[1], message.data(), message.size());
        ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        message.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_THAT(message, HasSubstr("Stream write error"));
    EXPECT_THAT(message, HasSubstr("\"" + target + "\""));
    EXPECT_THAT(message, HasSubstr(std::strerror(EFBIG)));
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1)
        << "no temporary file left";
}

// Temporary files of saves that never finished are named so that a later save into the folder finds
// them: it removes ours once they are a day old, and nothing else.
TEST(SafeFileWriter, RemovesStalePartialFilesOfEarlierSaves) {
    const testsupport::TempDir tmp;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    auto make = [&](const std::string& name, bool aged) {
        std::ofstream(tmp.file(name)) << "partial";
        if (aged)
            fs::last_write_time(tmp.file(name), old);
    };
    make(".a.gif.clipmint-partial-Ab12Cd", true);  // ours, stale: removed
    make(".b.gif.clipmint-partial-Xy34Zw", false); // ours but recent: perhaps a save running now
    make("c.gif.clipmint-partial-Ab12Cd", true);   // not hidden: not ours
    make(".d.gif.clipmint-partial-Ab12", true);    // not mkstemp's suffix
    make(".e.gif.tmp", true);                      // someone else's
    fs::create_directory(tmp.file(".f.clipmint-partial-Qw12Er"));
    fs::create_symlink(tmp.file(".e.gif.tmp"), tmp.file(".g.clipmint-partial-Zx98Cv"));
    TSafeFileWriter w(tmp.file("out.gif"));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp.path()))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names.count(".a.gif.clipmint-partial-Ab12Cd"), 0u);
    for (const char* kept :
         {".b.gif.clipmint-partial-Xy34Zw", "c.gif.clipmint-partial-Ab12Cd", ".d.gif.clipmint-partial-Ab12",
          ".e.gif.tmp", ".f.clipmint-partial-Qw12Er", ".g.clipmint-partial-Zx98Cv"})
        EXPECT_EQ(names.count(kept), 1u) << kept;
    // This save's own temporary file carries the same recognisable name.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) {
                                return n.rfind(".out.gif.clipmint-partial-", 0) == 0 &&
                                       n.size() == std::string(".out.gif.clipmint-partial-").size() + 6;
                            }),
              1);
}

void Save(const std::string& name, const std::string& text) {
    TSafeFileWriter w(name);
    w.Stream().WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    w.Commit();
}

size_t EntriesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// A save to a symbolic link replaces the file the link names, in that file's folder, and the link
// stays a link: absolute and relative links, a chain of them, and one whose file does not exist yet.
TEST(SafeFileWriter, WritesThroughSymbolicLinks) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link (in "links/") -> what it holds
        const char* real;                                       // the file written, under the folder
    };
    const Case cases[] = {
        {"absolute", {{"a.gif", "@/files/real.gif"}}, "files/real.gif"},
        {"relative", {{"a.gif", "../files/real.gif"}}, "files/real.gif"},
        {"chain", {{"a.gif", "b.gif"}, {"b.gif", "../files/real.gif"}}, "files/real.gif"},
        {"dangling", {{"a.gif", "../files/new.gif"}}, "files/new.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::TempDir tmp;
        fs::create_directory(tmp.path() / "links");
        fs::create_directory(tmp.path() / "files");
        std::ofstream(tmp.path() / "files" / "real.gif") << "old";
        fs::permissions(tmp.path() / "files" / "real.gif", fs::perms(0640));
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to[0] == '@' ? tmp.path().string() + to.substr(1) : to,
                               tmp.path() / "links" / link);
        Save(tmp.file("links/a.gif"), "new");
        EXPECT_EQ(ReadFile(tmp.file(c.real)), "new");
        EXPECT_TRUE(fs::is_symlink(tmp.path() / "links" / "a.gif"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tmp.path() / c.real)));
        EXPECT_EQ(EntriesIn(tmp.path() / "links"), c.links.size()) << "no temporary beside the link";
        EXPECT_EQ(EntriesIn(tmp.path() / "files"), std::string(c.real) == "files/real.gif" ? 1u : 2u);
        if (std::string(c.real) == "files/real.gif") {
            EXPECT_EQ(fs::status(tmp.path() / c.real).permissions(), fs::perms(0640));
        }
    }
}

TEST(SafeFileWriter, LinkLoopIsRefused) {
    const testsupport::TempDir tmp;
    fs::create_symlink("b.gif", tmp.path() / "a.gif");
    fs::create_symlink("a.gif", tmp.path() / "b.gif");
    EXPECT_THROW(Save(tmp.file("a.gif"), "x"), EFOpenError);
    EXPECT_EQ(EntriesIn(tmp.path()), 2u);
}

// In a folder every user may write to (sticky, like /tmp), a link planted by another user is not followed
// into our files; our own link there is.
TEST(SafeFileWriter, AnotherUsersLinkInASharedFolderIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    const testsupport::TempDir tmp;
    fs::create_directory(tmp.path() / "shared");
    fs::permissions(tmp.path() / "shared", fs::perms(01777));
    const std::string mine = tmp.file("mine.txt");
    std::ofstream(mine) << "keep";
    fs::create_symlink(mine, tmp.path() / "shared" / "planted.gif");
    ASSERT_EQ(::lchown((tmp.path() / "shared" / "planted.gif").c_str(), 65534, 65534), 0);
    EXPECT_THROW(Save(tmp.file("shared/planted.gif"), "gif"), EFOpenError);
    EXPECT_EQ(ReadFile(mine), "keep");
    EXPECT_TRUE(fs::is_symlink(tmp.path() / "shared" / "planted.gif"));
    fs::create_symlink(mine, tmp.path() / "shared" / "own.gif");
    Save(tmp.file("shared/own.gif"), "gif");
    EXPECT_EQ(ReadFile(mine), "gif");
}

// A read-only file is refused, named, and left alone, also through a link; nothing is left behind.
TEST(SafeFileWriter, ReadOnlyTargetIsRefusedWithAClearMessage) {
    const testsupport::TempDir tmp;
    const std::string target = tmp.file("out.gif");
    std::ofstream(target) << "old";
    fs::permissions(target, fs::perms(0444));
    fs::create_symlink("out.gif", tmp.path() / "link.gif");
    for (const std::string& name : {target, tmp.file("link.gif")}) {
        try {
            Save(name, "new");
            ADD_FAILURE() << "no error for " << name;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + name + "\". The file is read-only.");
        }
        EXPECT_THROW(TSafeFileWriter::CheckCanWrite(name), EFOpenError);
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(EntriesIn(tmp.path()), 2u);
}

namespace {

constexpr int kNoReadOnlyMount = 77;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// In a child: mounts a file system of its own on the folder, holding what fill writes there, then makes
// it read-only; kNoReadOnlyMount when the process may not mount, as in a container that forbids it.
// The mount lives in the child's own mount namespace and goes with it.
int MountReadOnlyFileSystem(const std::string& folder, const std::function<void()>& fill) {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without the right to mount, a user namespace of our own may still give it.
        const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return kNoReadOnlyMount;
        WriteText("/proc/self/setgroups", "deny");
        WriteText("/proc/self/uid_map", "0 " + uid + " 1");
        WriteText("/proc/self/gid_map", "0 " + gid + " 1");
    }
    // Private first, so that nothing mounted here reaches the parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
        return kNoReadOnlyMount;
    fill();
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return kNoReadOnlyMount;
    return 0;
}

} // namespace

// On a read-only file system a save is refused with the system's reason: the file itself may be
// writable, and a new file cannot be made there either.
TEST(SafeFileWriter, ReadOnlyFileSystemIsRefusedWithTheSystemsReason) {
    const testsupport::TempDir tmp;
    const std::string folder = tmp.file("mounted"), report = tmp.file("report.txt");
    fs::create_directory(folder);
    const std::vector<std::string> names = {folder + "/out.gif", folder + "/new.gif"};
    const int status = testsupport::ExitCodeOfChild([&] {
        if (const int mounted = MountReadOnlyFileSystem(folder, [&] { WriteText(names[0], "old"); });
            mounted != 0)
            return mounted;
        std::string said;
        for (const std::string& name : names) {
            try {
                Save(name, "new");
                said += "saved\n";
            } catch (const EFOpenError& e) {
                said += std::string(e.what()) + "\n";
            }
        }
        said += ReadFile(names[0]) + "\n";
        WriteText(report, said);
        return 0;
    });
    if (status == kNoReadOnlyMount)
        GTEST_SKIP() << "this process may not mount a read-only file system (no mount namespace)";
    ASSERT_EQ(status, 0);
    const std::string reason = std::strerror(EROFS);
    EXPECT_EQ(ReadFile(report), "Cannot create file \"" + names[0] + "\". " + reason + "\n" +
                                    "Cannot create file \"" + names[1] + "\". " + reason + "\n" + "old\n");
}

// The check before a long job: a missing folder, a folder in the target's place and a full disk are
// found at once; a writable target passes; nothing is left behind either way.
TEST(SafeFileWriter, CheckCanWriteFindsWhatTheSaveWouldMeet) {
    const testsupport::TempDir tmp;
    EXPECT_THROW(TSafeFileWriter::CheckCanWrite(tmp.file("missing/out.gif")), EFOpenError);
    fs::create_directory(tmp.file("folder.gif"));
    EXPECT_THROW(TSafeFileWriter::CheckCanWrite(tmp.file("folder.gif")), EFOpenError);
    fs::remove(tmp.file("folder.gif"));
    std::ofstream(tmp.file("old.gif")) << "old";
    TSafeFileWriter::CheckCanWrite(tmp.file("old.gif"));
    TSafeFileWriter::CheckCanWrite(tmp.file("new.gif"));
    EXPECT_EQ(ReadFile(tmp.file("old.gif")), "old");
    EXPECT_FALSE(fs::exists(tmp.file("new.gif")));
    const int fullDisk = testsupport::ExitCodeOfChild([&] {
        testsupport::LimitFileSize(100);
        try {
            TSafeFileWriter::CheckCanWrite(tmp.file("a.gif"));
        } catch (const EWriteError&) {
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(fullDisk, 1);
    EXPECT_EQ(EntriesIn(tmp.path()), 1u);
}

TEST(CreateFolderFor, MakesMissingFoldersAndReportsWhatItCannot) {
    const testsupport::TempDir tmp;
    CreateFolderFor(tmp.file("Temp/deeper/wp.png"));
    EXPECT_TRUE(fs::is_directory(tmp.path() / "Temp" / "deeper"));
    CreateFolderFor(tmp.file("Temp/wp.png")); // already there
    std::ofstream(tmp.file("File")) << "x";
    try {
        CreateFolderFor(tmp.file("File/wp.png"));
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot create folder \"" + tmp.file("File") + "\""));
    }
}
