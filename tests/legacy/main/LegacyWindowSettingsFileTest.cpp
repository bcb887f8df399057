// The bytes of the legacy Options.ini as the window writes them when it goes, pinned: after a first
// start, and after a hand-written file with every key away from its default and a kept watermark.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/legacy/core/LegacyOptionsFileBytes.h"
#include "tests/legacy/main/LegacyWindowSupport.h"

using namespace clipmint;

namespace {

TEST(LegacyWindowSettingsFile, BytesWrittenAtExitStayAsTheyAre) {
    legacytest::LegacyWindowFolder folder;
    const std::string path = folder.Path() + "Options.ini";
    // The window writes Options.ini when it is destroyed, so reset() is what produces the file
    // read on the next line.
    folder.Open().reset();
    EXPECT_EQ(testsupport::ReadFile(path), legacytest::kFirstStartOptionsFile);

    // A comment line, an unknown key (Mine), a version that differs from the program's and values
    // at the field limits all have to come back byte for byte. Writing keeps the file's own lines
    // and order rather than rebuilding it.
    apptest::Write(path, "; by hand\n[GIF]\nVersion=9.9\nScale=5\nWidth=1500\nHeight=10\nStretch=0\n"
                         "MarginX=1500\nMarginY=3\nSpeed=500\nFrameCount=0\nColor=6\nQuality=20\nLoop=0\n"
                         "MaxFrameCountAsk=1\nWMPosX=-3\nWMPosY=4\nWM=wp.png\nMine=kept\n"
                         "[LANGUAGE]\nDefault=English\n");
    // A real 3 x 3 picture gives WM=wp.png something to load. Unlike the 2 x 50 watermark in
    // LegacyWindowTest, which ends with WM empty and wp.png removed, this one keeps both the key
    // and the file.
    TImageBitmap picture;
    picture.Allocate(3, 3, TIEPixelFormat::ie24RGB);
    picture.SaveImageFile(folder.Path() + "wp.png");
    folder.Open().reset();
    EXPECT_EQ(testsupport::ReadFile(path), "; by hand\n"
                                           "[GIF]\n"
                                           "Version=9.9\n"
                                           "Scale=5\n"
                                           "Width=1500\n"
                                           "Height=10\n"
                                           "Stretch=0\n"
                                           "MarginX=1500\n"
                                           "MarginY=3\n"
                                           "Speed=500\n"
                                           "FrameCount=0\n"
                                           "Color=6\n"
                                           "Quality=20\n"
                                           "Loop=0\n"
                                           "MaxFrameCountAsk=1\n"
                                           "WMPosX=-3\n"
                                           "WMPosY=4\n"
                                           "WM=wp.png\n"
                                           "Mine=kept\n"
                                           "[LANGUAGE]\n"
                                           "Default=English\n");
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "wp.png"));
}

} // namespace
