// The legacy Options.ini and message table: defaults, ranges, unknown keys, the watermark picture.
#include "legacy/core/LegacySettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TestSupport.h"

namespace clipmint::legacy {
namespace {

std::string Dir(const testsupport::TempDir& d) {
    return d.path().string() + "/";
}

TEST(LegacySettings, FirstStartGivesTheDefaults) {
    testsupport::TempDir dir;
    const TLegacyOptions o = LoadLegacyOptions(Dir(dir));
    EXPECT_EQ(o.Scale, 20);
    EXPECT_EQ(o.Width, 200);
    EXPECT_EQ(o.Height, 100);
    EXPECT_TRUE(o.Stretch);
    EXPECT_EQ(o.MarginX, 0);
    EXPECT_EQ(o.MarginY, 0);
    EXPECT_EQ(o.Speed, 100);
    EXPECT_EQ(o.FrameCount, 3);
    EXPECT_EQ(o.Color, 4);
    EXPECT_TRUE(o.Loop);
    EXPECT_EQ(o.Quality, 70);
    EXPECT_EQ(o.Version, "2.0.0.1");
    EXPECT_EQ(o.MaxFrameCountAsk, 50);
    EXPECT_EQ(o.Language, "English");
    EXPECT_EQ(o.WM, "");
}

TEST(LegacySettings, ValuesOutsideTheSpinRangesAreBroughtIntoThem) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("Options.ini")) << "[GIF]\nWidth=3000\nQuality=5\nScale=1\nMarginX=-4\nHeight=x\n";
    const TLegacyOptions o = LoadLegacyOptions(Dir(dir));
    EXPECT_EQ(o.Width, 1500);
    EXPECT_EQ(o.Quality, 20);
    EXPECT_EQ(o.Scale, 5);
    EXPECT_EQ(o.MarginX, 0);
    EXPECT_EQ(o.Height, 100);
}

TEST(LegacySettings, SaveWritesItsKeysInOrderAndLeavesOthers) {
    testsupport::TempDir dir;
    std::ofstream(dir.file("Options.ini")) << "[GIF]\nMaxWHAsk=700\nVersion=9\n";
    TLegacyOptions o;
    o.Language = "German";
    SaveLegacyOptions(Dir(dir), o, false, nullptr);
    const std::string text = testsupport::ReadFile(dir.file("Options.ini"));
    EXPECT_NE(text.find("MaxWHAsk=700"), std::string::npos);
    EXPECT_NE(text.find("Version=9"), std::string::npos);
    std::string::size_type at = 0;
    for (const char* key :
         {"Scale=", "Width=", "Height=", "Stretch=", "MarginX=", "MarginY=", "Speed=", "FrameCount=",
          "Color=", "Quality=", "Loop=", "WMPosX=", "WMPosY=", "WM=", "[LANGUAGE]", "Default=German"}) {
        const auto next = text.find(key, at);
        ASSERT_NE(next, std::string::npos) << key;
        at = next;
    }
    EXPECT_EQ(LoadLegacyOptions(Dir(dir)).Language, "German");
}

TEST(LegacySettings, WatermarkPictureIsKeptOrDeletedInTheProgramFolder) {
    testsupport::TempDir dir;
    TLegacyOptions o;
    o.WMPosX = 7;
    std::string savedTo;
    SaveLegacyOptions(Dir(dir), o, true, [&](const std::string& path) {
        savedTo = path;
        std::ofstream(path) << "png";
    });
    EXPECT_EQ(savedTo, Dir(dir) + "wp.png");
    TLegacyOptions loaded = LoadLegacyOptions(Dir(dir));
    EXPECT_EQ(loaded.WM, "wp.png");
    EXPECT_EQ(loaded.WMPosX, 7);
    EXPECT_EQ(LegacyWatermarkPictureToLoad(Dir(dir), loaded), Dir(dir) + "wp.png");

    // A watermark too small to count (2 x 50) is no watermark: none recorded, the picture deleted.
    SaveLegacyOptions(Dir(dir), o, false, nullptr);
    loaded = LoadLegacyOptions(Dir(dir));
    EXPECT_EQ(loaded.WM, "");
    EXPECT_EQ(loaded.WMPosX, 0);
    EXPECT_FALSE(std::filesystem::exists(Dir(dir) + "wp.png"));
    EXPECT_EQ(LegacyTextWatermarkPath(Dir(dir)), Dir(dir) + "w.tmp");
}

TEST(LegacySettings, SaveFailureRaisesAndLeavesNoHalfFile) {
    testsupport::TempDir dir;
    EXPECT_ANY_THROW(SaveLegacyOptions(Dir(dir) + "missing/", TLegacyOptions(), false, nullptr));
    // A watermark that cannot be stored is reported after the settings were written, and they do not
    // point at the older picture still lying there.
    std::ofstream(dir.file("wp.png")) << "older picture";
    EXPECT_ANY_THROW(SaveLegacyOptions(Dir(dir), TLegacyOptions(), true,
                                       [](const std::string&) { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(LoadLegacyOptions(Dir(dir)).Scale, 20);
    EXPECT_EQ(LegacyWatermarkPictureToLoad(Dir(dir), LoadLegacyOptions(Dir(dir))), "");
}

TEST(LegacySettings, MessagesHaveTheirDefaultsAndIgnoreForeignKeys) {
    EXPECT_EQ(LegacyMessageKeys().size(), 20u);
    testsupport::TempDir dir;
    std::ofstream(dir.file("German.isl")) << "[Messages]\nMS_Success=Fertig\nMS_Info=Hinweis\n";
    TLegacyMessages m;
    LoadLegacyMessages(dir.file("German.isl"), m);
    EXPECT_EQ(m.MS_Info, "Hinweis");
    EXPECT_EQ(m.MS_InfoFrame, "More than 1% frames, do you really want to continue?");
    EXPECT_EQ(m.MS_Process1, "Processing......");
    EXPECT_EQ(m.MS_Process3, "Processing......");
    TLegacyMessages none;
    LoadLegacyMessages(dir.file("missing.isl"), none);
    EXPECT_EQ(none.MS_NAStr, "N/A");
}

} // namespace
} // namespace clipmint::legacy
