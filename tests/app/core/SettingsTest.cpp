/*
 * Tests how Options.ini is read and written through LoadOptions and SaveOptions, using a temporary
 * folder as the application folder. Loading maps each key of the option table to a field: it reads
 * hex forms, clamps numbers into range, and falls back to the default for text that is not a
 * number or an item that does not exist. Saving rewrites the file in place. It keeps hand-added
 * lines, unknown keys and read-only keys, and adds missing keys at the end of their section. It
 * writes the watermark picture into Temp only when asked, and deletes it otherwise. Failed saves,
 * the watermark size limit, the key table and the application folder override are checked too.
 */
#include "app/core/Settings.h"
#include "app/core/AppDir.h"
#include "app/core/FrameBuilder.h"
#include "app/core/SharedSettings.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/core/OptionsFileBytes.h"
#include "tests/support/CodePageScope.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace clipmint;
using apptest::Folder;
using apptest::Write;
using testsupport::ReadFile;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {
// Returns a saver that writes the given bytes to whatever path SaveOptions passes it. The bytes
// are captured by value, so they outlive this call.
TWatermarkSaver WritePicture(std::string bytes) {
    return [bytes](const std::string& path) {
        TFileStream f(path, TFileMode::fmCreate); // fails when the folder is missing, as a real save would
        f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    };
}

} // namespace

TEST(Settings, FirstStartGivesTheDefaults) {
    TempDir dir;
    const TClipmintOptions o = LoadOptions(Folder(dir));
    EXPECT_EQ(o.Language, "English");
    EXPECT_EQ(o.Version, "3.0.0.0");
    EXPECT_EQ(o.Scale, 20);
    EXPECT_EQ(o.Speed, 100);
    EXPECT_EQ(o.FrameCount, 3); // "1/4"
    EXPECT_EQ(o.Color, 4);      // "64 color"
    EXPECT_TRUE(o.Loop);
    EXPECT_EQ(o.MaxFrameCountAsk, 100);
    EXPECT_EQ(o.MaxWHAsk, 500);
    EXPECT_EQ(o.WMPosX, 0);
    EXPECT_EQ(o.WMPosY, 0);
    EXPECT_EQ(o.WM, "");
    // With no options file WM is empty, so no picture is offered even though a path is computed.
    EXPECT_EQ(KeptWatermarkPicture(WatermarkPicturePath(Folder(dir)), o), "");
}

TEST(Settings, ValuesReadFromTheFile) {
    struct Case {
        const char* line; // under [GIF]
        int32_t TClipmintOptions::*field;
        int32_t expected;
    };
    // Worked rows: "0x1E" and "$64" are read as hex, giving 30 and 100. 0 and 9999 are clamped to
    // 1 and 500, and Speed 5 rises to its minimum of 10. Quotes and spaces around "250" are
    // stripped, and an empty value keeps the default.
    const Case cases[] = {
        {"Scale=0x1E", &TClipmintOptions::Scale, 30},
        {"Scale=$64", &TClipmintOptions::Scale, 100},
        {"Scale=0", &TClipmintOptions::Scale, 1}, // brought into the spin edit's range
        {"Scale=9999", &TClipmintOptions::Scale, 500},
        {"Scale=big", &TClipmintOptions::Scale, 20}, // no number: the default
        {"Speed=5", &TClipmintOptions::Speed, 10},
        {"Speed= \"250\" ", &TClipmintOptions::Speed, 250},
        {"FrameCount=9", &TClipmintOptions::FrameCount, 9},
        {"FrameCount=10", &TClipmintOptions::FrameCount, 3}, // no such item: the default
        {"Color=-1", &TClipmintOptions::Color, 4},
        {"Color=6", &TClipmintOptions::Color, 6},
        {"MaxWHAsk=0x400", &TClipmintOptions::MaxWHAsk, 1024},
        {"MaxFrameCountAsk=", &TClipmintOptions::MaxFrameCountAsk, 100},
        {"WMPosX=-40", &TClipmintOptions::WMPosX, -40},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // The section is written "[gif]" with CRLF here and "[GIF]" with LF below, so both the
        // name match and both line endings are exercised.
        Write(dir.file("Options.ini"), std::string("[gif]\r\n") + c.line + "\r\n");
        EXPECT_EQ(LoadOptions(Folder(dir)).*c.field, c.expected) << c.line;
    }
    // Only "0" gives false: "yes" and "2" both read as true.
    for (const auto& [line, loop] : {std::pair{"Loop=0", false}, {"Loop=yes", true}, {"Loop=2", true}}) {
        Write(dir.file("Options.ini"), std::string("[GIF]\n") + line + "\n");
        EXPECT_EQ(LoadOptions(Folder(dir)).Loop, loop) << line;
    }
    // Version is read but never written by SaveOptions, so free text such as "3.1 beta" survives.
    Write(dir.file("Options.ini"), "[GIF]\nVersion=3.1 beta\n[Language]\nDefault=\n");
    const TClipmintOptions o = LoadOptions(Folder(dir));
    EXPECT_EQ(o.Version, "3.1 beta");
    EXPECT_EQ(o.Language, ""); // an empty entry stays empty: the start-up takes the system language
}

TEST(Settings, SaveKeepsHandAddedKeysAndLinesAndAddsNewKeysAtTheEndOfTheirSection) {
    TempDir dir;
    const std::string path = dir.file("Options.ini");
    // Holds a line before any section, an unknown key Mine, a blank line ending [GIF], and an
    // unknown section [Extra].
    Write(path, "; tuned by hand\r\n[GIF]\r\nVersion=9.9\r\nMaxWHAsk=800\r\nScale=50\r\nMine=1\r\n\r\n"
                "[Extra]\r\nkeep=me\r\n");
    TClipmintOptions o = LoadOptions(Folder(dir));
    EXPECT_EQ(o.MaxWHAsk, 800);
    o.Scale = 35;
    // Version and MaxWHAsk are read-only keys: the file below keeps 9.9 and 800 despite these
    // changes.
    o.Version = "overwritten?";
    o.MaxWHAsk = 1;
    o.Language = "German";
    EXPECT_NO_THROW(SaveOptions(Folder(dir), o, false, nullptr));
    // Missing [GIF] keys go after Mine and before the blank line. The absent [LANGUAGE] section is
    // appended after [Extra].
    EXPECT_EQ(ReadFile(path),
              "; tuned by hand\r\n[GIF]\r\nVersion=9.9\r\nMaxWHAsk=800\r\nScale=35\r\nMine=1\r\n"
              "Speed=100\r\nFrameCount=3\r\nColor=4\r\nLoop=1\r\nWMPosX=0\r\nWMPosY=0\r\nWM=\r\n\r\n"
              "[Extra]\r\nkeep=me\r\n[LANGUAGE]\r\nDefault=German\r\n");
    const TClipmintOptions back = LoadOptions(Folder(dir));
    EXPECT_EQ(back.Scale, 35);
    EXPECT_EQ(back.Language, "German");
}

TEST(Settings, WatermarkPictureIsSavedOnlyWithAWatermark) {
    TempDir dir;
    // Temp exists in advance here; its absence is covered by the next test.
    fs::create_directory(dir.path() / "Temp");
    TClipmintOptions o;
    o.WMPosX = -5;
    o.WMPosY = 7;
    // Passing true with a saver writes the picture to Temp/wp.png and records it with the
    // backslash path Temp\wp.png.
    ASSERT_NO_THROW(SaveOptions(Folder(dir), o, true, WritePicture("PNG")));
    EXPECT_EQ(ReadFile(dir.file("Temp/wp.png")), "PNG");
    // A new file holds only the written keys: Version, MaxFrameCountAsk and MaxWHAsk are absent.
    EXPECT_EQ(ReadFile(dir.file("Options.ini")),
              "[GIF]\r\nScale=20\r\nSpeed=100\r\nFrameCount=3\r\nColor=4\r\n"
              "Loop=1\r\nWMPosX=-5\r\nWMPosY=7\r\nWM=Temp\\wp.png\r\n"
              "[LANGUAGE]\r\nDefault=English\r\n");
    TClipmintOptions loaded = LoadOptions(Folder(dir));
    EXPECT_EQ(loaded.WMPosX, -5);
    EXPECT_EQ(KeptWatermarkPicture(WatermarkPicturePath(Folder(dir)), loaded), dir.file("Temp/wp.png"));

    // Without a watermark: position 0, 0, WM empty, and the picture is deleted.
    ASSERT_NO_THROW(SaveOptions(Folder(dir), loaded, false, WritePicture("unused")));
    EXPECT_FALSE(fs::exists(dir.path() / "Temp/wp.png"));
    loaded = LoadOptions(Folder(dir));
    EXPECT_EQ(loaded.WM, "");
    EXPECT_EQ(loaded.WMPosX, 0);
    // A stray picture put back is not loaded while WM is empty.
    Write(dir.file("Temp/wp.png"), "stray");
    // The picture is found only through WM, so a file at the path is ignored while WM is empty.
    EXPECT_EQ(KeptWatermarkPicture(WatermarkPicturePath(Folder(dir)), loaded), "");
}

// On a fresh install the Temp folder does not exist yet: it is made, and the watermark is kept.
TEST(Settings, AMissingTempFolderIsMadeForTheWatermark) {
    TempDir dir;
    TClipmintOptions o;
    o.WMPosX = 3;
    ASSERT_NO_THROW(SaveOptions(Folder(dir), o, true, WritePicture("PNG")));
    EXPECT_EQ(ReadFile(dir.file("Temp/wp.png")), "PNG");
    const TClipmintOptions back = LoadOptions(Folder(dir));
    EXPECT_EQ(back.WM, "Temp\\wp.png");
    EXPECT_EQ(back.WMPosX, 3);
}

// A Temp folder that cannot be made (a file of that name is in the way) loses only the watermark,
// and says why.
TEST(Settings, ATempFolderThatCannotBeMadeLosesOnlyTheWatermarkAndSaysWhy) {
    TempDir dir;
    // A plain file named Temp blocks making the folder.
    Write(dir.file("Temp"), "a file");
    TClipmintOptions o;
    o.Language = "German";
    o.Scale = 60;
    o.WMPosX = 3;
    std::string error;
    try {
        // The options are still written, without the watermark, before this call throws, as the
        // checks after the catch show.
        SaveOptions(Folder(dir), o, true, WritePicture("PNG"));
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("Cannot create folder \"" + dir.file("Temp") + "\""), std::string::npos) << error;
    const TClipmintOptions back = LoadOptions(Folder(dir));
    EXPECT_EQ(back.Language, "German");
    EXPECT_EQ(back.Scale, 60);
    EXPECT_EQ(back.WM, "");
    EXPECT_EQ(back.WMPosX, 0);
    EXPECT_EQ(ReadFile(dir.file("Temp")), "a file");
}

// A watermark picture is read up to kMaxWatermarkSide a side; a larger one is refused whole, the
// picture held before left as it was.
TEST(Settings, WatermarkPictureFileHasASizeLimit) {
    TempDir dir;
    struct Case {
        int width, height;
        bool loads;
    };
    // Each side is tried at the limit and one pixel past it.
    for (const Case c : {Case{kMaxWatermarkSide, 3, true}, Case{3, kMaxWatermarkSide, true},
                         Case{kMaxWatermarkSide + 1, 3, false}, Case{3, kMaxWatermarkSide + 1, false}}) {
        TImageBitmap picture;
        picture.Allocate(c.width, c.height, TIEPixelFormat::ie24RGB);
        picture.SaveImageFile(dir.file("wm.png"));
        TImageBitmap loaded;
        // A 5 x 5 picture already held shows whether a refused file leaves it untouched.
        loaded.Allocate(5, 5, TIEPixelFormat::ie24RGB);
        EXPECT_EQ(LoadWatermarkFile(dir.file("wm.png"), loaded), c.loads) << c.width << " x " << c.height;
        EXPECT_EQ(loaded.Width(), c.loads ? c.width : 5);
    }
}

TEST(Settings, AnUnwritableOrOversizedFileIsLeftAsItWas) {
    TempDir dir;
    // Options.ini is a folder: nothing can replace it.
    fs::create_directory(dir.path() / "Options.ini");
    // A folder cannot be replaced by a file, so the save throws.
    EXPECT_ANY_THROW(SaveOptions(Folder(dir), TClipmintOptions(), false, nullptr));
    fs::remove(dir.path() / "Options.ini");

    const std::string path = dir.file("Options.ini");
    { std::ofstream(path, std::ios::binary) << "[GIF]\nScale=77\n"; }
    // Padding to 9 MiB makes LoadOptions ignore the whole file and return the default Scale of 20.
    // The save then throws without touching the file.
    fs::resize_file(path, 9 * 1024 * 1024);
    EXPECT_EQ(LoadOptions(Folder(dir)).Scale, 20);
    EXPECT_ANY_THROW(SaveOptions(Folder(dir), TClipmintOptions(), false, nullptr));
    EXPECT_EQ(fs::file_size(path), 9u * 1024 * 1024);
    // Only Options.ini remains, so the failed save left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1); // no temporary file left
}

TEST(Settings, TheTableListsEachKeyOnceWithItsDefaultInRange) {
    std::set<std::string> seen;
    // Each row is a variant. PlaceOf gives its section and name, and integer rows also carry Min,
    // Max and Default.
    for (const TOptionKey& row : OptionKeys()) {
        const TOptionPlace& k = PlaceOf(row);
        EXPECT_TRUE(seen.insert(std::string(k.Section) + "/" + k.Name).second) << k.Name;
        if (const auto* n = std::get_if<TIntegerKey<TClipmintOptions>>(&row)) {
            EXPECT_TRUE(n->Default >= n->Min && n->Default <= n->Max) << k.Name;
        }
    }
    // Twelve rows: eleven keys under [GIF] plus Default under [LANGUAGE].
    EXPECT_EQ(seen.size(), 12u);
}

// A row takes its type from the field it fills: a row of another type for the field does not compile.
template <typename O>
concept IntegerRowOfATextField = requires {
    IntegerKey("GIF", "Language", &O::Language, 0);
};
template <typename O>
concept TextRowOfAnIntegerField = requires {
    TextKey("GIF", "Scale", &O::Scale, "");
};
template <typename O>
concept BooleanRowOfAnIntegerField = requires {
    BooleanKey("GIF", "Scale", &O::Scale, true);
};
// Each assertion holds only if the call fails to compile, so a row whose type does not match its
// field is caught at build time.
static_assert(!IntegerRowOfATextField<TClipmintOptions>);
static_assert(!TextRowOfAnIntegerField<TClipmintOptions>);
static_assert(!BooleanRowOfAnIntegerField<TClipmintOptions>);
// The matching pair compiles, so the negative cases fail because of the type, not because of the
// expression.
static_assert(requires { IntegerKey("GIF", "Scale", &TClipmintOptions::Scale, 0); });

// The bytes of Options.ini as the program writes them, pinned: a fresh file with the defaults, one
// with every written key away from its default (numbers at their range's edges, a text outside ASCII
// in the CP1252 code page), and a hand-kept UTF-8 file whose read-only keys survive the save.
TEST(SettingsFile, BytesWrittenStayAsTheyAre) {
    // With CP1252 as the ANSI code page, the two-byte UTF-8 letter in the language name is written
    // as one byte.
    const testsupport::CodePageScope cp1252("CP1252");
    TempDir dir;
    const std::string path = dir.file("Options.ini");
    ASSERT_NO_THROW(SaveOptions(Folder(dir), TClipmintOptions(), false, nullptr));
    EXPECT_EQ(ReadFile(path), apptest::kFirstStartOptionsFile);

    fs::remove(path);
    TClipmintOptions o;
    o.Language = "Fran\xC3\xA7"
                 "ais";
    // Version is read-only, so this text never reaches the file.
    o.Version = "not written";
    o.Scale = 1;
    o.Speed = 500;
    o.FrameCount = 0;
    o.Color = 6;
    o.Loop = false;
    // MaxFrameCountAsk and MaxWHAsk are read-only and do not appear. The positions are written at
    // the int32 extremes, unclamped.
    o.MaxFrameCountAsk = INT32_MIN;
    o.MaxWHAsk = INT32_MAX;
    o.WMPosX = INT32_MIN;
    o.WMPosY = INT32_MAX;
    ASSERT_NO_THROW(SaveOptions(Folder(dir), o, true, WritePicture("PNG")));
    EXPECT_EQ(ReadFile(path), "[GIF]\r\n"
                              "Scale=1\r\n"
                              "Speed=500\r\n"
                              "FrameCount=0\r\n"
                              "Color=6\r\n"
                              "Loop=0\r\n"
                              "WMPosX=-2147483648\r\n"
                              "WMPosY=2147483647\r\n"
                              "WM=Temp\\wp.png\r\n"
                              "[LANGUAGE]\r\n"
                              "Default=Fran\xE7"
                              "ais\r\n");
    // Reading back converts the CP1252 byte to UTF-8 again, so the name round-trips exactly.
    const TClipmintOptions back = LoadOptions(Folder(dir));
    EXPECT_EQ(back.Language, o.Language);
    EXPECT_EQ(back.WMPosX, INT32_MIN);

    // The file starts with a UTF-8 byte order mark, so its text is read as UTF-8. It also uses
    // lower-case section and key names and LF endings.
    Write(path, "\xEF\xBB\xBF; kept by hand\n[gif]\nversion=3.5 \xC3\xA9"
                "dition\nmaxframecountask=7\n"
                "Loop=0\nMaxWHAsk=-1\nOwn = \"value\"\n\n[language]\ndefault=Deutsch\n");
    o = LoadOptions(Folder(dir));
    EXPECT_EQ(o.Version, "3.5 \xC3\xA9"
                         "dition");
    EXPECT_EQ(o.MaxFrameCountAsk, 7);
    EXPECT_FALSE(o.Loop);
    o.Loop = true;
    o.Scale = 500;
    o.Speed = 10;
    // This text has no CP1252 form. Because the file began with a byte order mark, it is written
    // as the same UTF-8 bytes.
    o.Language = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    ASSERT_NO_THROW(SaveOptions(Folder(dir), o, false, nullptr));
    // The save keeps the byte order mark, the LF endings, the hand-written case of names and Own.
    // It replaces Loop in place and keeps MaxWHAsk=-1 as read-only. Missing keys go before the
    // blank line.
    EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF; kept by hand\n"
                              "[gif]\n"
                              "version=3.5 \xC3\xA9"
                              "dition\n"
                              "maxframecountask=7\n"
                              "Loop=1\n"
                              "MaxWHAsk=-1\n"
                              "Own = \"value\"\n"
                              "Scale=500\n"
                              "Speed=10\n"
                              "FrameCount=3\n"
                              "Color=4\n"
                              "WMPosX=0\n"
                              "WMPosY=0\n"
                              "WM=\n"
                              "\n"
                              "[language]\n"
                              "default=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n");
}

TEST(AppDir, FollowsTheOverrideAndOtherwiseTheExecutable) {
    // Without an override, the application folder is the running executable's folder with a
    // trailing slash.
    const std::string exe = fs::canonical("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(GetAppDir(), exe);
    SetAppDirOverride("/tmp/somewhere");
    EXPECT_EQ(GetAppDir(), "/tmp/somewhere/");
    // An empty override switches back to the executable's folder.
    SetAppDirOverride("");
    EXPECT_EQ(GetAppDir(), exe);
}
