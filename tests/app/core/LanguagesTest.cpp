/*
 * Checks how the language list is built from the index file in the Languages folder and the .isl
 * and .bmp files beside it, how the language used at start is chosen, and how message texts fall
 * back to their defaults. Each name read from the index must pass IsPlainLanguageName and have a
 * language file, and file lookups ignore letter case. The last test reads the English files
 * shipped in the program's folder, so they must be present beside the test program.
 */
#include "app/core/Languages.h"
#include "app/core/AppDir.h"
#include "app/core/Messages.h"
#include "platform/core/IniFile.h"
#include "platform/core/Relabel.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/BenchTiming.h"
#include "tests/support/ChildProcess.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace clipmint;
using apptest::Folder;
using apptest::Write;
using testsupport::ReadFile;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {
std::vector<std::string> Names(const std::vector<TLanguage>& languages) {
    std::vector<std::string> names;
    for (const TLanguage& l : languages)
        names.push_back(l.Name);
    return names;
}
using V = std::vector<std::string>;
} // namespace

// Letters, digits, spaces, hyphens and underscores pass, as do non-ASCII letters written in UTF-8;
// anything that could form a path (dots, slashes, backslashes, a drive colon) is refused, and so
// are control characters, signs such as * and +, and some non-ASCII byte sequences.
TEST(Languages, PlainNamesOnly) {
    for (const char* good :
         {"English", "German", "Chinese_Simplified", "Brazilian Portuguese", "Serbo-Croatian",
          "Fran\xC3\xA7"
          "ais",
          "\xE4\xB8\xAD\xE6\x96\x87", "L33t"})
        EXPECT_TRUE(IsPlainLanguageName(good)) << good;
    for (const char* bad :
         {"", "..", "../Options", "a/b", "a\\b", "a.b", "C:", "x\ty", "\xEF\xBF\xBD", "a\xC3",
          "\xE2\x80\xAE"
          "abc",
          "a*", "1+1"})
        EXPECT_FALSE(IsPlainLanguageName(bad)) << bad;
}

TEST(Languages, IndexKeepsListedLanguagesWithAFileInFileOrder) {
    TempDir dir;
    const fs::path lang = dir.path() / "Languages";
    // Leading and trailing spaces, tabs and control bytes are cut, and lines may end in CR LF, LF
    // or CR. Blank lines, names without a .isl file (Missing), path-like names (../Options, though
    // Options.isl exists one folder up) and repeats in another case (ENGLISH, the second German)
    // are dropped, with the first spelling kept.
    Write(lang / "Lug.idx",
          "  German  \r\nMissing\r\n\r\n../Options\nenglish\rENGLISH\n\tChinese\x01\nGerman\n"
          "Klingon");
    Write(lang / "German.isl", "");
    Write(lang / "English.ISL", ""); // file names ignore letter case
    Write(lang / "english.bmp", "");
    Write(lang / "chinese.isl", "");
    Write(dir.path() / "Options.isl", "");
    Write(lang / "Klingon.isl", "");
    const std::vector<TLanguage> languages = ReadLanguageIndex(Folder(dir));
    EXPECT_EQ(Names(languages), (V{"German", "english", "Chinese", "Klingon"}));
    EXPECT_EQ(languages[1].IslFile, (lang / "English.ISL").string());
    // The flag is the .bmp of the same name, found regardless of case, and is empty when there is
    // none.
    EXPECT_EQ(languages[1].FlagFile, (lang / "english.bmp").string());
    EXPECT_EQ(languages[0].FlagFile, "");
    EXPECT_EQ(FindLanguageFile(Folder(dir), "GERMAN", ".isl"), (lang / "German.isl").string());
    // FindLanguageFile applies the same name check, so a path-like name finds nothing.
    EXPECT_EQ(FindLanguageFile(Folder(dir), "../Options", ".isl"), "");
}

TEST(Languages, NoIndexOrAnOversizedOneGivesNoLanguages) {
    TempDir dir;
    EXPECT_TRUE(ReadLanguageIndex(Folder(dir)).empty());
    Write(dir.path() / "Languages/English.isl", "");
    // An index longer than kMaxLanguageIndexSize bytes gives no languages at all, even though its
    // first line is valid; the index file name itself ignores case.
    Write(dir.path() / "Languages/lug.IDX", "English\n" + std::string(kMaxLanguageIndexSize, ' '));
    EXPECT_TRUE(ReadLanguageIndex(Folder(dir)).empty());
    Write(dir.path() / "Languages/lug.IDX", "English");
    EXPECT_EQ(Names(ReadLanguageIndex(Folder(dir))), V{"English"});
}

TEST(Languages, AnIndexOfManyNamesIsReadInTimeAboutLinearInItsLength) {
    // Each name listed, each with its language file and every other one with a flag, in a folder
    // listed once: six times the names take about six times the processor time (not 36 times). The
    // best of three reads in a child process, whose processor time other processes on a busy machine
    // do not stretch as they stretch wall time.
    auto seconds = [](int count) {
        TempDir dir;
        const fs::path lang = dir.path() / "Languages";
        std::string index;
        for (int i = 0; i < count; ++i) {
            const std::string name = "L" + std::to_string(i);
            index += name + "\r\n";
            Write(lang / (name + ".isl"), "");
            if (i % 2 == 0)
                Write(lang / (name + ".bmp"), "");
        }
        Write(lang / "Lug.idx", index);
        const std::string folder = Folder(dir);
        return testsupport::RunInChild<double>([&] {
            ::alarm(600);
            double best = 1e9;
            for (int round = 0; round < 3; ++round) {
                const std::clock_t start = std::clock();
                const std::vector<TLanguage> languages = ReadLanguageIndex(folder);
                const double took = testsupport::CpuSecondsSince(start);
                // With an even count, the last name is odd-numbered and so has no flag. A wrong
                // result returns -1, so the ASSERT_GT checks below fail.
                if (static_cast<int>(languages.size()) != count ||
                    languages.back().FlagFile.empty() != (count % 2 == 0))
                    return -1.0;
                best = std::min(best, took);
            }
            return best;
        });
    };
    const double one = seconds(1000), six = seconds(6000);
    ASSERT_GT(one, 0.0);
    ASSERT_GT(six, 0.0);
    // Linear reading gives about 6 times the time and quadratic reading about 36 times, so 15
    // times plus 0.05 s leaves room for noise while still catching quadratic work.
    EXPECT_LT(six, 15 * one + 0.05) << one << " s for 1000 names, " << six << " s for 6000";
}

TEST(Languages, StartupChoice) {
    struct Case {
        const char* stored;
        const char* system;
        const char* chosen;
    };
    const V names = {"English", "German", "Chinese"};
    // A stored name is matched ignoring case and returned as stored; the system language is tried
    // only when nothing is stored, and any miss ends at English.
    const Case cases[] = {
        {"German", "Chinese", "German"},
        {"english", "German", "english"}, // listed in another case: kept as stored
        {"", "Chinese", "Chinese"},       // empty: the system language
        {"", "chinese", "chinese"},
        {"", "Japanese", "English"}, // not listed
        {"", "", "English"},
        {"Klingon", "German", "English"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseStartupLanguage(c.stored, names, c.system), c.chosen) << c.stored;
    // The menu lookup is exact: "english" finds no item.
    EXPECT_EQ(IndexOfLanguage(names, "German"), 1);
    EXPECT_EQ(IndexOfLanguage(names, "english"), -1);
}

TEST(Messages, DefaultsUntilAFileSaysOtherwise) {
    TMessages m;
    EXPECT_EQ(m.MS_Info, "Information");
    EXPECT_EQ(m.MS_InfoFrame, "More than 1% frames, too many frames can make Gif files too large.");
    EXPECT_EQ(MessageKeys().size(), 24u);
    for (const TMessageKey& k : MessageKeys())
        EXPECT_FALSE((m.*k.Field).empty()) << k.Key;

    TIniFile german("", "CP1252");
    // The file is read as CP1252 and its values come back as UTF-8, with the spaces and quotes
    // around the MS_Len value removed.
    german.SetBytes("[messages]\nMS_Info=Information (de)\nMS_Error=\nMS_Len = \"L\xE4nge\" \n");
    // Set beforehand to show that loading resets a key the file lacks, rather than keeping the
    // earlier language's text.
    m.MS_NAStr = "from an earlier language";
    LoadMessages(german, m);
    EXPECT_EQ(m.MS_Info, "Information (de)");
    EXPECT_EQ(m.MS_Len, "L\xC3\xA4nge");
    EXPECT_EQ(m.MS_Error, "Error"); // an empty value keeps the default
    EXPECT_EQ(m.MS_NAStr, "N/A");   // a key the file lacks takes its default

    TempDir dir;
    // A missing file puts every text back to its default.
    LoadMessages(dir.file("missing.isl"), m);
    EXPECT_EQ(m.MS_Info, "Information");
}

// The English files shipped beside the programs.
TEST(ShippedLanguages, EnglishIsListedAndHoldsEveryText) {
    const std::string appDir = GetAppDir();
    const std::vector<TLanguage> languages = ReadLanguageIndex(appDir);
    ASSERT_EQ(Names(languages), V{"English"});
    const TIniFile english(languages[0].IslFile, "CP1252");

    // The shipped English file must spell each message exactly as its built-in default.
    for (const TMessageKey& k : MessageKeys())
        EXPECT_EQ(english.ReadString(kMessagesSection, k.Key, ""), k.Default) << k.Key;

    struct Case {
        const char* section;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"FrmClipmint", "BtnSave.Caption", "Save as GIF"},
        {"FrmClipmint", "LabelStep2.Caption", "Step2 - Set video clip start and end tags."},
        {"FrmClipmint", "BtnNextFrame.Hint", "Next frame (Shift+Right)"},
        {"FrmClipmint", "LabelGifLoop.Caption", "Loop"},
        {"FrmPreveiw", "BtnOk.Caption", "Close"},
        {"FrmWaterMark", "BtnText.Caption", "Text watermark"},
        {"FrmTextWatermark", "SpinEditAngle.Hint", "Rotation angle"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(english.ReadString(c.section, c.key, ""), c.text) << c.key;
    // Items are separated by "||": seven colour counts and ten frame-step choices.
    EXPECT_EQ(SplitString(english.ReadString("FrmClipmint", "ComboBoxColor.Items", ""), "||").size(), 7u);
    EXPECT_EQ(SplitString(english.ReadString("FrmClipmint", "ComboBoxFrameCount.Items", ""), "||").size(),
              10u);
    // Every line of every window section can be applied: none is malformed.
    for (const std::string& section : english.ReadSections())
        for (const std::string& line : english.ReadSectionValues(section))
            EXPECT_TRUE(ParsePropertyLine(line).has_value()) << section << ": " << line;

    // The flag is an 18 x 13 Windows bitmap.
    const std::string bmp = ReadFile(languages[0].FlagFile);
    ASSERT_GT(bmp.size(), 26u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // A Windows bitmap header keeps the width at byte 18 and the height at byte 22, little-endian,
    // so their low bytes hold 18 and 13.
    EXPECT_EQ(static_cast<unsigned char>(bmp[18]), 18);
    EXPECT_EQ(static_cast<unsigned char>(bmp[22]), 13);
}
