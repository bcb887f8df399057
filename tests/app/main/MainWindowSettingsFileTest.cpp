// The bytes of Options.ini as the main window writes them when it goes, pinned: after a first start,
// and after a hand-written file with every key away from its default and a kept watermark picture.
#include <gtest/gtest.h>

#include "tests/app/core/OptionsFileBytes.h"
#include "tests/app/main/MainWindowSupport.h"

using namespace clipmint;

namespace {

TEST(MainWindowSettingsFile, BytesWrittenAtExitStayAsTheyAre) {
    apptest::MainWindowFolder f;
    const std::string path = f.dir.file("Options.ini");
    // Destroying the window is what writes Options.ini, so the file is read only after reset.
    f.Open().reset();
    EXPECT_EQ(testsupport::ReadFile(path), apptest::kFirstStartOptionsFile);

    // Every key is away from its default. There is also a comment line, an unknown key Mine, and a
    // watermark path with a backslash.
    apptest::Write(path, "; by hand\n[GIF]\nVersion=9.9\nScale=500\nSpeed=10\nFrameCount=0\nColor=6\nLoop=0\n"
                         "MaxFrameCountAsk=1\nMaxWHAsk=2\nWMPosX=-3\nWMPosY=4\nWM=Temp\\wp.png\nMine=kept\n"
                         "[LANGUAGE]\nDefault=English\n");
    // The watermark picture is created, so WM points at a file that exists.
    std::filesystem::create_directories(f.dir.path() / "Temp");
    TImageBitmap picture;
    picture.Allocate(3, 3, TIEPixelFormat::ie24RGB);
    picture.SaveImageFile(f.dir.file("Temp/wp.png"));
    // A second start and exit must write the hand-written file back byte for byte, in its order,
    // with its comment and unknown key.
    f.Open().reset();
    EXPECT_EQ(testsupport::ReadFile(path), "; by hand\n"
                                           "[GIF]\n"
                                           "Version=9.9\n"
                                           "Scale=500\n"
                                           "Speed=10\n"
                                           "FrameCount=0\n"
                                           "Color=6\n"
                                           "Loop=0\n"
                                           "MaxFrameCountAsk=1\n"
                                           "MaxWHAsk=2\n"
                                           "WMPosX=-3\n"
                                           "WMPosY=4\n"
                                           "WM=Temp\\wp.png\n"
                                           "Mine=kept\n"
                                           "[LANGUAGE]\n"
                                           "Default=English\n");
    // Saving the options leaves the watermark picture in place.
    EXPECT_TRUE(std::filesystem::exists(f.dir.path() / "Temp/wp.png"));
}

} // namespace
