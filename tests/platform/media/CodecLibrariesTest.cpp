/*
 * Tests that the codec libraries load either all from an application folder or all from the
 * system, and how the media component drives that loading. SetUp loads the system's libraries once
 * to record their paths in system_, unloads them, and creates an empty LibAV folder in a temporary
 * directory. The tests fill that folder with symlinks to the recorded paths, spoil it in some way,
 * and check where the libraries came from. TearDown unloads everything and clears the system
 * folder override so that each test starts from the real system with nothing loaded.
 */
#include "platform/media/CodecLibraries.h"
#include "platform/media/FFEncoder.h"
#include "tests/support/FakeVideoDecoder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

using namespace clipmint;
namespace fs = std::filesystem;

namespace {

class LibAVFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // An empty folder leaves only the system to try; LinkSystemLibraries pairs system_[i] with
        // names[i], so it relies on both lists sharing one order.
        ASSERT_TRUE(LoadCodecLibraries(""));
        system_ = LoadedCodecLibraryPaths();
        UnloadCodecLibraries();
        ASSERT_EQ(system_.size(), CodecLibraryFileNames().size());
        fs::create_directory(libAv());
    }
    void TearDown() override {
        UnloadCodecLibraries();
        SetSystemCodecLibraryFolder("");
    }
    std::string libAv() const { return tmp_.file("LibAV"); }
    // Fills a folder with links to the system's libraries.
    void LinkSystemLibraries(const std::string& folder) {
        const auto names = CodecLibraryFileNames();
        for (size_t i = 0; i < names.size(); ++i) {
            // create_symlink fails when the link name already exists, so any earlier link or file
            // is removed first.
            fs::remove(fs::path(folder) / names[i]);
            fs::create_symlink(system_[i], fs::path(folder) / names[i]);
        }
    }
    void Replace(const std::string& folder, const std::string& name, const std::string& target) {
        fs::remove(fs::path(folder) / name);
        fs::create_symlink(target, fs::path(folder) / name);
    }
    void WriteGarbage(const std::string& path) {
        fs::remove(path);
        // The file keeps the library's name but cannot be loaded as one.
        std::ofstream(path, std::ios::binary) << std::string(4096, '\x7f') << "not a library";
    }
    bool AllLoadedFrom(const std::string& folder) const {
        const auto paths = LoadedCodecLibraryPaths();
        if (paths.size() != system_.size())
            return false;
        for (const auto& p : paths)
            if (fs::weakly_canonical(fs::path(p).parent_path()) != fs::weakly_canonical(folder))
                return false;
        return true;
    }
    bool LoadedFromSystem() const { return LoadedCodecLibraryPaths() == system_; }
    static bool NothingLoaded() {
        for (const auto& name : CodecLibraryFileNames()) {
            // With RTLD_NOLOAD, dlopen returns a handle only when the library is already in the
            // process and never loads it; dlclose drops the reference this check took.
            if (void* h = ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
                ::dlclose(h);
                return false;
            }
        }
        return !CodecLibrariesLoaded() && LoadedCodecLibraryPaths().empty();
    }

    testsupport::TempDir tmp_;
    std::vector<std::string> system_;
};

} // namespace

TEST_F(LibAVFolder, AUsableFolderIsLoadedAsAWhole) {
    LinkSystemLibraries(libAv());
    ASSERT_TRUE(LoadCodecLibraries(libAv()));
    EXPECT_TRUE(CodecLibrariesLoaded());
    EXPECT_TRUE(AllLoadedFrom(libAv()));
    // Once loaded, they stay: another folder is not looked at.
    EXPECT_TRUE(LoadCodecLibraries("/nonexistent"));
    EXPECT_TRUE(AllLoadedFrom(libAv()));
}

TEST_F(LibAVFolder, AnUnusableFolderLeavesItToTheSystemAsAWhole) {
    const auto names = CodecLibraryFileNames();
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"no folder", [&] { fs::remove_all(libAv()); }},
        {"a library missing", [&] { fs::remove(fs::path(libAv()) / names[3]); }},
        {"a broken library", [&] { WriteGarbage((fs::path(libAv()) / names[3]).string()); }},
        {"a broken first library", [&] { WriteGarbage((fs::path(libAv()) / names[0]).string()); }},
        // Another FFmpeg library under the name: its entry points are missing.
        {"a foreign library", [&] { Replace(libAv(), names[3], system_[4]); }},
        {"a foreign dependency", [&] { Replace(libAv(), names[1], system_[0]); }},
    };
    // Each case starts from a complete folder of links; create_directories restores the folder
    // after "no folder" removed it, and the unload at the end leaves nothing loaded for the next
    // case.
    for (const auto& c : cases) {
        fs::create_directories(libAv());
        LinkSystemLibraries(libAv());
        c.spoil();
        // One spoiled file rejects the whole folder: every library then comes from the system,
        // never a mix of the two.
        EXPECT_TRUE(LoadCodecLibraries(libAv())) << c.what;
        EXPECT_TRUE(LoadedFromSystem()) << c.what;
        UnloadCodecLibraries();
    }
}

TEST_F(LibAVFolder, NeitherUsableLoadsNothingAndALaterCallTriesAgain) {
    const auto names = CodecLibraryFileNames();
    testsupport::TempDir systemDir;
    // An empty folder as the system makes the fallback fail as well.
    SetSystemCodecLibraryFolder(systemDir.path().string()); // an empty "system"
    LinkSystemLibraries(libAv());
    WriteGarbage((fs::path(libAv()) / names[2]).string());
    EXPECT_FALSE(LoadCodecLibraries(libAv()));
    EXPECT_TRUE(NothingLoaded());
    // A failed load leaves nothing behind, so the second call tries again and fails the same way.
    EXPECT_FALSE(LoadCodecLibraries(libAv()));
    EXPECT_TRUE(NothingLoaded());

    Replace(libAv(), names[2], system_[2]); // the folder is mended
    EXPECT_TRUE(LoadCodecLibraries(libAv()));
    EXPECT_TRUE(AllLoadedFrom(libAv()));
}

TEST_F(LibAVFolder, TheMediaComponentLoadsOnRequestAndRetries) {
    testsupport::TempDir systemDir;
    SetSystemCodecLibraryFolder(systemDir.path().string());
    TFFEncoder encoder;
    EXPECT_FALSE(encoder.CodecLibrariesLoaded());
    // The LibAV folder exists, since SetUp creates it, but holds no libraries.
    EXPECT_FALSE(encoder.LoadCodecLibraries(libAv())); // an empty folder, an empty system
    EXPECT_FALSE(encoder.CodecLibrariesLoaded());
    LinkSystemLibraries(systemDir.path().string());
    EXPECT_TRUE(encoder.LoadCodecLibraries(libAv()));
    EXPECT_TRUE(encoder.CodecLibrariesLoaded());
    EXPECT_FALSE(encoder.Decoder().Decode()); // no file open
}

TEST(MediaComponent, TakesAnotherDecoderAndLoader) {
    auto fake = std::make_unique<testsupport::FakeVideoDecoder>();
    fake->pictures = testsupport::FakeVideoDecoder::Even(3, 40000, 2, 4, 2);
    auto* decoder = fake.get();
    int calls = 0;
    // The lambda takes the place of the real loading: it fails on its first call and succeeds on
    // its second.
    TFFEncoder encoder(std::move(fake), [&](const std::string& folder) {
        EXPECT_EQ(folder, "/app/LibAV");
        return ++calls == 2;
    });
    EXPECT_FALSE(encoder.LoadCodecLibraries("/app/LibAV"));
    EXPECT_FALSE(encoder.CodecLibrariesLoaded());
    EXPECT_TRUE(encoder.LoadCodecLibraries("/app/LibAV"));
    // Once loaded, the loader is not called again, so calls stays at 2.
    EXPECT_TRUE(encoder.LoadCodecLibraries("/app/LibAV"));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(encoder.CodecLibrariesLoaded());
    EXPECT_EQ(&encoder.Decoder(), decoder);
    ASSERT_TRUE(encoder.Decoder().OpenMediaFile("clip.mp4"));
    ASSERT_TRUE(encoder.Decoder().Decode());
    ASSERT_TRUE(encoder.Decoder().Decode());
    EXPECT_EQ(encoder.Decoder().CurrentFrameTime(), 40000);
}
