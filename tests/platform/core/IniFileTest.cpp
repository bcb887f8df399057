/*
 * Checks the INI reader and writer against hand-written files: how values are trimmed, unquoted
 * and parsed as numbers, which duplicate wins, and how writes edit only the lines they touch.
 * Files are loaded either from bytes through SetBytes or from a path, with a code page. UpdateFile
 * writes them back. The tests also cover the code page round trip, the BOM, refused keys and
 * values, and the size limits.
 */
#include "platform/core/IniFile.h"
#include "platform/core/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace clipmint;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {
// Builds a file with no path from raw bytes, converted with the given code page.
TIniFile FromText(const std::string& text, const std::string& codePage = "CP1252") {
    TIniFile ini("", codePage);
    ini.SetBytes(text);
    return ini;
}
void WriteBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR and LF bytes exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

// CRLF sample with a line before any section, values that need trimming and unquoting, repeated
// keys, a repeated section in another case, and a commented key.
const char* const kSample = "; hand-written settings\r\n"
                            "orphan=before any section\r\n"
                            "[GIF]\r\n"
                            "Scale = 0x1E \r\n"
                            "Speed=$32\r\n"
                            "Color=  \"4\"  \r\n"
                            "Loop=yes\r\n"
                            "loop=0\r\n"
                            "Version='3.1'\r\n"
                            "Quote=\"half\r\n"
                            "Mixed=\"a'\r\n"
                            "Empty=\r\n"
                            "Bare\r\n"
                            "Eq=a=b\r\n"
                            "Big=2147483648\r\n"
                            "Neg=-12\r\n"
                            "Text=  two  words  \r\n"
                            "; Commented=1\r\n"
                            "\r\n"
                            "[ language ]\r\n"
                            "Default=German\r\n"
                            "[gif]\r\n"
                            "Scale=99\r\n"
                            "Extra=second section\r\n";
} // namespace

TEST(IniFile, ReadsValuesTheWayTheOriginalDid) {
    const TIniFile ini = FromText(kSample);
    struct Case {
        const char* section;
        const char* key;
        const char* text; // ReadString with the default "dflt"
        int32_t integer;  // ReadInteger with the default 7
    };
    const Case cases[] = {
        {"GIF", "Scale", "0x1E", 30},    // hexadecimal with 0x, blanks trimmed
        {"gif", "SCALE", "0x1E", 30},    // names without regard to case; the first section wins
        {"GIF", "Speed", "$32", 50},     // hexadecimal with $
        {"GIF", "Color", "4", 4},        // quotes removed after trimming
        {"GIF", "Loop", "yes", 7},       // the first of repeated keys wins; "yes" is no number
        {"GIF", "Version", "3.1", 7},    // single quotes too
        {"GIF", "Quote", "\"half", 7},   // an unpaired quote stays
        {"GIF", "Mixed", "\"a'", 7},     // so do two different quotes
        {"GIF", "Empty", "", 7},         // a present, empty value is empty, not the default
        {"GIF", "Bare", "", 7},          // a line without "=" is a key with no value
        {"GIF", "Eq", "a=b", 7},         // the value runs from the first "="
        {"GIF", "Big", "2147483648", 7}, // beyond the int32 range: the default
        {"GIF", "Neg", "-12", -12},
        {"GIF", "Text", "two  words", 7},
        {"GIF", "Commented", "dflt", 7},      // comments are no keys
        {"GIF", "Extra", "dflt", 7},          // only the first [GIF] is searched
        {"GIF", "orphan", "dflt", 7},         // lines before any section belong to none
        {"Language", "Default", "German", 7}, // section names are trimmed
        {"Missing", "Default", "dflt", 7},
    };
    // Each case is read twice, as text and as an integer, with the defaults "dflt" and 7.
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.text) << c.section << "/" << c.key;
        EXPECT_EQ(ini.ReadInteger(c.section, c.key, 7), c.integer) << c.section << "/" << c.key;
    }
    // ReadBool falls back to its default for text that is no number.
    EXPECT_TRUE(ini.ReadBool("GIF", "loop", true)); // "yes" gives the default either way
    EXPECT_FALSE(ini.ReadBool("GIF", "loop", false));
    EXPECT_TRUE(ini.ReadBool("GIF", "Neg", false)); // any number but 0 is true
    // Files with LF-only line endings parse the same way.
    EXPECT_FALSE(FromText("[a]\nb=0\n").ReadBool("a", "b", true));
    EXPECT_TRUE(ini.ValueExists("gif", "bare"));
    EXPECT_FALSE(ini.ValueExists("gif", "commented"));
    // Section names come back trimmed and in their written case, and repeats are kept in file
    // order.
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"GIF", "language", "gif"}));
}

TEST(IniFile, SectionListsKeepFileOrderAndRepeatTheFirstValue) {
    const TIniFile ini = FromText("[FrmClipmint]\nBtnOpen.Caption = Open\nCaption=Clip=GIF\n"
                                  "BtnOpen.Caption=Again\nNoValue\n");
    EXPECT_EQ(ini.ReadSection("frmclipmint"),
              (std::vector<std::string>{"BtnOpen.Caption", "Caption", "BtnOpen.Caption", "NoValue"}));
    // A repeated key is listed again with its first value, and a bare key gets an empty value
    // after "=".
    EXPECT_EQ(ini.ReadSectionValues("FrmClipmint"),
              (std::vector<std::string>{"BtnOpen.Caption=Open", "Caption=Clip=GIF", "BtnOpen.Caption=Open",
                                        "NoValue="}));
    EXPECT_TRUE(ini.ReadSection("Nothing").empty());
}

TEST(IniFile, ValuesAreCutAt2047Characters) {
    std::string longValue(3000, 'x');
    // Bytes 2046 and 2047 are the two accented characters. The cut keeps 2047 characters, so only
    // the first survives, and it is two bytes in UTF-8.
    longValue.replace(2046, 2, "\xE9\xE9"); // two CP1252 characters that take two bytes in UTF-8
    const TIniFile ini = FromText("[s]\nk=" + longValue + "\n");
    const std::string v = ini.ReadString("s", "k", "");
    EXPECT_EQ(v, std::string(2046, 'x') + "\xC3\xA9");
}

TEST(IniFile, WritingKeepsOtherLinesAndTheirOrder) {
    TempDir dir;
    const std::string path = dir.file("Options.ini");
    const std::string original = "; my notes\n[GIF]\nVersion=3.9.9.9\nScale=20\n  Hand=kept \"as is\"\n\n"
                                 "[Mine]\nx=1\n";
    WriteBytes(path, original);
    {
        TIniFile ini(path, "CP1252");
        // Both the section and the key are found without regard to case, and the line keeps its
        // written spelling "Scale".
        ini.WriteInteger("gif", "SCALE", 45); // changes the existing line, keeps its name
        ini.WriteBool("GIF", "Loop", false);  // new key after the section's last key
        ini.WriteString("LANGUAGE", "Default", "English");
        ini.WriteString("Mine", "y", " spaced ");
        // Modified holds from the first write until UpdateFile has saved.
        EXPECT_TRUE(ini.Modified());
        ini.UpdateFile();
        EXPECT_FALSE(ini.Modified());
    }
    // Loop goes after the last key of [GIF] and before the blank line, an unknown section is
    // appended at the end, and the file's LF endings are kept.
    EXPECT_EQ(ReadFile(path),
              "; my notes\n[GIF]\nVersion=3.9.9.9\nScale=45\n  Hand=kept \"as is\"\nLoop=0\n\n"
              "[Mine]\nx=1\ny= spaced \n[LANGUAGE]\nDefault=English\n");
    const TIniFile again(path, "CP1252");
    EXPECT_EQ(again.ReadInteger("GIF", "Scale", 0), 45);
    EXPECT_EQ(again.ReadString("GIF", "Hand", ""), "kept \"as is\"");
    // The leading and trailing blanks written into y are trimmed again on reading.
    EXPECT_EQ(again.ReadString("Mine", "y", ""), "spaced");
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(IniFile, NewFileGetsWindowsLineEndingsAndAFileWithoutLastEndingGrowsCleanly) {
    TIniFile fresh("", "CP1252");
    fresh.WriteString("GIF", "Scale", "20");
    fresh.WriteString("LANGUAGE", "Default", "English");
    // A file with no bytes of its own gets CRLF endings.
    EXPECT_EQ(fresh.Bytes(), "[GIF]\r\nScale=20\r\n[LANGUAGE]\r\nDefault=English\r\n");

    // The missing final line ending is added before the new line is appended.
    TIniFile cut = FromText("[a]\r\nk=1");
    cut.WriteString("a", "m", "2");
    EXPECT_EQ(cut.Bytes(), "[a]\r\nk=1\r\nm=2\r\n");
    TIniFile header = FromText("[a]");
    header.WriteString("a", "m", "2");
    EXPECT_EQ(header.Bytes(), "[a]\r\nm=2\r\n");
}

TEST(IniFile, CodePageRoundTripKeepsUntouchedBytes) {
    TempDir dir;
    const std::string path = dir.file("Chinese.isl");
    // GBK text, and a hand-added line with bytes GBK does not define.
    const std::string original = "[Messages]\r\nMS_Error=\xB4\xED\xCE\xF3\r\nBroken=\xFF\x81\r\n";
    WriteBytes(path, original);
    TIniFile ini(path, "CP936");
    // The GBK value is read back as UTF-8.
    EXPECT_EQ(ini.ReadString("Messages", "MS_Error", ""), "\xE9\x94\x99\xE8\xAF\xAF"); // 错误
    // Each byte GBK does not define becomes one replacement character on reading.
    EXPECT_EQ(ini.ReadString("Messages", "Broken", ""), "\xEF\xBF\xBD\xEF\xBF\xBD");
    ini.WriteString("Messages", "MS_Info", "\xE4\xBF\xA1\xE6\x81\xAF"); // 信息
    ini.UpdateFile();
    // The untouched lines, including the undefined bytes, are written back byte for byte, and only
    // the new line is converted to GBK.
    EXPECT_EQ(ReadFile(path), original + "MS_Info=\xD0\xC5\xCF\xA2\r\n");
}

// With a BOM the text is taken as UTF-8, with no conversion, and the BOM stays at the front when
// written.
TEST(IniFile, Utf8ByteOrderMarkIsHonoured) {
    TIniFile ini = FromText("\xEF\xBB\xBF[s]\nk=\xC3\xA9\n");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "\xC3\xA9");
    ini.WriteString("s", "n", "\xE2\x82\xAC");
    EXPECT_EQ(ini.Bytes(), "\xEF\xBB\xBF[s]\nk=\xC3\xA9\nn=\xE2\x82\xAC\n");
}

// Line breaks in values, "=" or a leading ";" in keys, blank keys, "]" in section names and an
// empty section would change how the file parses, so each is refused.
TEST(IniFile, WritesThatWouldChangeTheFileStructureAreRefused) {
    TIniFile ini("", "CP1252");
    EXPECT_THROW(ini.WriteString("GIF", "Scale", "1\r\n[LANGUAGE]"), EConvertError);
    EXPECT_THROW(ini.WriteString("GIF", "a=b", "1"), EConvertError);
    EXPECT_THROW(ini.WriteString("GIF", " ", "1"), EConvertError);
    EXPECT_THROW(ini.WriteString("GIF", ";c", "1"), EConvertError);
    EXPECT_THROW(ini.WriteString("G]IF", "k", "1"), EConvertError);
    EXPECT_THROW(ini.WriteString("", "k", "1"), EConvertError);
    // Refused writes leave the contents empty.
    EXPECT_EQ(ini.Bytes(), "");
}

TEST(IniFile, FailedSaveLeavesNothingBehindAndOversizedFilesAreRefused) {
    TempDir dir;
    TIniFile lost(dir.file("NoSuchFolder/Options.ini"), "CP1252");
    lost.WriteString("GIF", "Scale", "20");
    // The save does not create the missing folder; it fails and leaves nothing behind.
    EXPECT_THROW(lost.UpdateFile(), EFOpenError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NoSuchFolder"));

    const std::string huge = dir.file("huge.ini");
    { std::ofstream(huge, std::ios::binary) << "[a]\n"; }
    // A file one byte over kMaxIniFileSize is refused when loaded.
    std::filesystem::resize_file(huge, kMaxIniFileSize + 1);
    EXPECT_THROW(TIniFile(huge, "CP1252"), EOutOfRange);

    TIniFile lines("", "CP1252");
    // The limit is reached at kMaxIniLineCount line endings, and one fewer is accepted.
    EXPECT_THROW(lines.SetBytes(std::string(kMaxIniLineCount, '\n')), EOutOfRange);
    EXPECT_NO_THROW(lines.SetBytes(std::string(kMaxIniLineCount - 1, '\n')));

    // A missing file reads as empty, so every lookup gives its default.
    EXPECT_EQ(TIniFile(dir.file("missing.ini"), "CP1252").ReadString("a", "b", "d"), "d");
}
