// The legacy Options.ini and message table: defaults, ranges, unknown keys, the watermark picture.
#include "legacy/core/LegacySettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "app/core/SharedSettings.h"
#include "tests/legacy/core/LegacyOptionsFileBytes.h"
#include "tests/support/CodePageScope.h"
#include "tests/support/TestSupport.h"

namespace clipmint::legacy {
namespace {

// The load and save functions take a folder prefix and append file names to it directly, as
// Dir(dir) + "wp.png" shows, so the trailing slash is required.
std::string Dir(const testsupport::TempDir& d) {
    return d.path().string() + "/";
}

// The folder has no Options.ini, so every field comes from the loader's defaults; Version and
// MaxFrameCountAsk come only from there, since a save never writes them.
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

// Each number is clamped to its range: Width 3000 drops to 1500, Quality 5 rises to 20, Scale 1
// rises to 5 and MarginX -4 rises to 0. Height=x is not a number, so it gets the default of 100
// instead of a clamped value.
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

// The file already holds MaxWHAsk and Version=9; the save must leave both in place, even though
// the options carry Version 2.0.0.1.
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
    // Each search starts where the previous key was found, so a key written out of order fails
    // here and names itself.
    for (const char* key :
         {"Scale=", "Width=", "Height=", "Stretch=", "MarginX=", "MarginY=", "Speed=", "FrameCount=",
          "Color=", "Quality=", "Loop=", "WMPosX=", "WMPosY=", "WM=", "[LANGUAGE]", "Default=German"}) {
        const auto next = text.find(key, at);
        ASSERT_NE(next, std::string::npos) << key;
        at = next;
    }
    EXPECT_EQ(LoadLegacyOptions(Dir(dir)).Language, "German");
}

// The writer callback receives the full path of the picture and must create the file itself; the
// options then record only the name wp.png.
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
    EXPECT_EQ(KeptWatermarkPicture(LegacyWatermarkPicturePath(Dir(dir)), loaded), Dir(dir) + "wp.png");

    // A watermark too small to count (2 x 50) is no watermark: none recorded, the picture deleted.
    SaveLegacyOptions(Dir(dir), o, false, nullptr);
    // Saving without a watermark clears WM and resets WMPosX from 7 to 0, because the position is
    // meaningless without a picture.
    loaded = LoadLegacyOptions(Dir(dir));
    EXPECT_EQ(loaded.WM, "");
    EXPECT_EQ(loaded.WMPosX, 0);
    EXPECT_FALSE(std::filesystem::exists(Dir(dir) + "wp.png"));
    // The text watermark has its own fixed file, w.tmp, in the same folder.
    EXPECT_EQ(LegacyTextWatermarkPath(Dir(dir)), Dir(dir) + "w.tmp");
}

TEST(LegacySettings, SaveFailureRaisesAndLeavesNoHalfFile) {
    testsupport::TempDir dir;
    // The folder does not exist, so the options file cannot be created.
    EXPECT_ANY_THROW(SaveLegacyOptions(Dir(dir) + "missing/", TLegacyOptions(), false, nullptr));
    // A watermark that cannot be stored is reported after the settings were written, and they do not
    // point at the older picture still lying there.
    std::ofstream(dir.file("wp.png")) << "older picture";
    // The writer throws, yet Options.ini is still written, so loading it afterwards gives Scale
    // 20.
    EXPECT_ANY_THROW(SaveLegacyOptions(Dir(dir), TLegacyOptions(), true,
                                       [](const std::string&) { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(LoadLegacyOptions(Dir(dir)).Scale, 20);
    // A wp.png from an earlier save is still on disk, but WM was written empty, so
    // KeptWatermarkPicture finds no picture to keep.
    EXPECT_EQ(KeptWatermarkPicture(LegacyWatermarkPicturePath(Dir(dir)), LoadLegacyOptions(Dir(dir))), "");
    // When neither can be written, the first error met is raised, as Clipmint's save does: the picture's.
    try {
        SaveLegacyOptions(Dir(dir) + "missing/", TLegacyOptions(), true,
                          [](const std::string&) { throw std::runtime_error("disk full"); });
        // Reached only if the save did not throw.
        ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "disk full");
    }
}

// The bytes of the legacy Options.ini as the program writes them, pinned: a fresh file with the
// defaults, one with every written key away from its default (numbers at their range's edges, a text
// outside ASCII in the CP1252 code page), and a hand-kept UTF-8 file whose read-only keys survive.
TEST(LegacySettingsFile, BytesWrittenStayAsTheyAre) {
    // The code page is fixed for this test so that non-ASCII text is written as known single
    // bytes: the UTF-8 pair C3 A7 becomes E7.
    const testsupport::CodePageScope cp1252("CP1252");
    testsupport::TempDir dir;
    const std::string path = dir.file("Options.ini");
    SaveLegacyOptions(Dir(dir), TLegacyOptions(), false, nullptr);
    EXPECT_EQ(testsupport::ReadFile(path), legacytest::kFirstStartOptionsFile);

    // The file is removed so that the next save writes a fresh file instead of merging into the
    // existing one.
    std::filesystem::remove(path);
    TLegacyOptions o;
    o.Language = "Fran\xC3\xA7"
                 "ais";
    // Version and MaxFrameCountAsk are set away from their defaults but do not appear in the
    // expected bytes, which shows the save does not write them.
    o.Version = "not written";
    o.Scale = 5;
    o.Width = 1500;
    o.Height = 10;
    o.Stretch = false;
    o.MarginX = 1500;
    o.MarginY = 0;
    o.Speed = 500;
    o.FrameCount = 9;
    o.Color = 0;
    o.Loop = false;
    o.Quality = 20;
    o.MaxFrameCountAsk = INT32_MAX;
    o.WMPosX = INT32_MIN;
    o.WMPosY = INT32_MAX;
    SaveLegacyOptions(Dir(dir), o, true, [](const std::string& p) { std::ofstream(p) << "png"; });
    EXPECT_EQ(testsupport::ReadFile(path), "[GIF]\r\n"
                                           "Scale=5\r\n"
                                           "Width=1500\r\n"
                                           "Height=10\r\n"
                                           "Stretch=0\r\n"
                                           "MarginX=1500\r\n"
                                           "MarginY=0\r\n"
                                           "Speed=500\r\n"
                                           "FrameCount=9\r\n"
                                           "Color=0\r\n"
                                           "Quality=20\r\n"
                                           "Loop=0\r\n"
                                           "WMPosX=-2147483648\r\n"
                                           "WMPosY=2147483647\r\n"
                                           "WM=wp.png\r\n"
                                           "[LANGUAGE]\r\n"
                                           "Default=Fran\xE7"
                                           "ais\r\n");
    // Reading the file back turns the CP1252 byte into UTF-8 again, and WMPosX keeps the most
    // negative int.
    const TLegacyOptions back = LoadLegacyOptions(Dir(dir));
    EXPECT_EQ(back.Language, o.Language);
    EXPECT_EQ(back.WMPosX, INT32_MIN);

    // This file has a UTF-8 byte order mark, a comment, lower-case section and key names, LF
    // endings, unknown keys, a key with spaces and quotes, and a blank line before [language].
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF; kept by hand\n[gif]\nversion=2.1 \xC3\xA9"
                                             "dition\n"
                                             "maxframecountask=7\nStretch=0\nLoop=0\nMaxWHAsk=-1\n"
                                             "Own = \"value\"\n\n[language]\ndefault=Deutsch\n";
    // Keys are matched without regard to case, so version and maxframecountask are read. Version
    // keeps its UTF-8 bytes because this file is UTF-8.
    o = LoadLegacyOptions(Dir(dir));
    EXPECT_EQ(o.Version, "2.1 \xC3\xA9"
                         "dition");
    EXPECT_EQ(o.MaxFrameCountAsk, 7);
    EXPECT_FALSE(o.Stretch);
    o.Stretch = true;
    o.Loop = true;
    o.Quality = 100;
    o.Language = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    SaveLegacyOptions(Dir(dir), o, false, nullptr);
    // Existing lines keep their place, case and LF endings, and Stretch and Loop are updated where
    // they stand. Keys not yet present are added at the end of [gif], before the blank line, in
    // the write order. The unknown key MaxWHAsk=-1 is copied unchanged, without clamping. The
    // language is written in UTF-8 under the existing lower-case key.
    EXPECT_EQ(testsupport::ReadFile(path), "\xEF\xBB\xBF; kept by hand\n"
                                           "[gif]\n"
                                           "version=2.1 \xC3\xA9"
                                           "dition\n"
                                           "maxframecountask=7\n"
                                           "Stretch=1\n"
                                           "Loop=1\n"
                                           "MaxWHAsk=-1\n"
                                           "Own = \"value\"\n"
                                           "Scale=20\n"
                                           "Width=200\n"
                                           "Height=100\n"
                                           "MarginX=0\n"
                                           "MarginY=0\n"
                                           "Speed=100\n"
                                           "FrameCount=3\n"
                                           "Color=4\n"
                                           "Quality=100\n"
                                           "WMPosX=0\n"
                                           "WMPosY=0\n"
                                           "WM=\n"
                                           "\n"
                                           "[language]\n"
                                           "default=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n");
}

TEST(LegacySettings, MessagesHaveTheirDefaultsAndIgnoreForeignKeys) {
    // The message table has exactly 20 keys.
    EXPECT_EQ(LegacyMessageKeys().size(), 20u);
    testsupport::TempDir dir;
    std::ofstream(dir.file("German.isl")) << "[Messages]\nMS_Success=Fertig\nMS_Info=Hinweis\n";
    TLegacyMessages m;
    // Keys the file does not set keep their English defaults.
    LoadLegacyMessages(dir.file("German.isl"), m);
    EXPECT_EQ(m.MS_Info, "Hinweis");
    EXPECT_EQ(m.MS_InfoFrame, "More than 1% frames, do you really want to continue?");
    EXPECT_EQ(m.MS_Process1, "Processing......");
    EXPECT_EQ(m.MS_Process3, "Processing......");
    TLegacyMessages none;
    // A missing language file leaves every message at its default.
    LoadLegacyMessages(dir.file("missing.isl"), none);
    EXPECT_EQ(none.MS_NAStr, "N/A");
}

} // namespace
} // namespace clipmint::legacy
