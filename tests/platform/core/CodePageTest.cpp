/*
 * Checks conversion between single- and double-byte code pages and UTF-8, including what malformed
 * input becomes. It also checks that the process-wide ANSI code page setting refuses unknown names
 * and that the default code page follows the locale's language.
 */
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Locale.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace clipmint;

namespace {
// UTF-8 bytes of the Unicode replacement character, which input bytes that cannot be decoded turn
// into.
const std::string kReplacement = "\xEF\xBF\xBD";
}

TEST(CodePage, Cp1252RoundTrip) {
    const std::string ansi = "Caf\xE9 \x80 \x93quoted\x94 \xFF";
    const std::string utf8 = AnsiToUtf8(ansi, "CP1252");
    // Each CP1252 byte above 0x7F becomes a two- or three-byte UTF-8 sequence, and the reverse
    // call must give back the original bytes exactly.
    EXPECT_EQ(utf8, "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xC3\xBF");
    EXPECT_EQ(Utf8ToAnsi(utf8, "CP1252"), ansi);
}

TEST(CodePage, Cp936RoundTrip) {
    const std::string ansi = "\xD6\xD0\xCE\xC4=ok"; // "中文=ok" in GBK
    const std::string utf8 = AnsiToUtf8(ansi, "CP936");
    EXPECT_EQ(utf8, "\xE4\xB8\xAD\xE6\x96\x87=ok");
    EXPECT_EQ(Utf8ToAnsi(utf8, "CP936"), ansi);
    // A trail byte that looks like ASCII ("[" is 0x5B) stays inside its character.
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8("\x81\x5B", "CP936"), "CP936"), "\x81\x5B");
}

TEST(CodePage, InvalidBytesGetADefinedResult) {
    // Bytes CP1252 leaves undefined, a lone GBK lead byte at the end, a lead byte with a bad trail.
    EXPECT_EQ(AnsiToUtf8("a\x81"
                         "b\x8D",
                         "CP1252"),
              "a" + kReplacement + "b" + kReplacement);
    // A lead byte with nothing after it becomes one replacement character; the bytes before it are
    // kept.
    EXPECT_EQ(AnsiToUtf8("ab\x81", "CP936"), "ab" + kReplacement);
    // When the trail byte is bad, only the lead byte is replaced, and the trail byte is decoded
    // again as a character of its own.
    EXPECT_EQ(AnsiToUtf8("\x81\x7F"
                         "c",
                         "CP936"),
              kReplacement + "\x7F"
                             "c");
    // 0xFF starts no CP936 character, so it becomes a replacement character.
    EXPECT_EQ(AnsiToUtf8("\xFF", "CP936"), kReplacement);
    // Characters the code page lacks, and broken UTF-8, become "?".
    EXPECT_EQ(Utf8ToAnsi("a\xE4\xB8\xAD"
                         "b",
                         "CP1252"),
              "a?b");
    // Each byte that starts no complete sequence becomes its own "?", so the cut-off two-byte tail
    // gives two of them.
    EXPECT_EQ(Utf8ToAnsi("a\xC3"
                         "b\xFF\xE4\xB8",
                         "CP1252"),
              "a?b???");
    EXPECT_EQ(Utf8ToAnsi("\xC3\xA9", "CP936"), "\xA8\xA6");  // é exists in GBK
    EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80", "CP932"), "?"); // an emoji: one character, one "?"
}

TEST(CodePage, UnknownCodePageIsRefusedAndTheSettingStays) {
    const std::string before = AnsiCodePage();
    // An unknown name throws, and the earlier setting must survive the failed call.
    EXPECT_THROW(SetAnsiCodePage("NO-SUCH-PAGE"), EConvertError);
    EXPECT_EQ(AnsiCodePage(), before);
    EXPECT_THROW(AnsiToUtf8("x", "NO-SUCH-PAGE"), EConvertError);
    SetAnsiCodePage("CP936");
    // The one-argument form converts with the current setting, here CP936.
    EXPECT_EQ(AnsiToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
    // The setting is process-wide, so it is restored for the tests that follow.
    SetAnsiCodePage(before);
}

TEST(CodePage, DefaultFollowsTheLocaleLanguage) {
    struct Case {
        const char* locale;
        const char* language;
        const char* codePage;
    };
    // Only the language part counts: a Big5 or EUC-KR suffix changes nothing, and the C and POSIX
    // locales and unknown languages fall back to CP1252.
    const Case cases[] = {
        {"zh_CN.UTF-8", "Chinese", "CP936"},  {"zh_TW.Big5", "Chinese", "CP936"},
        {"ja_JP.UTF-8", "Japanese", "CP932"}, {"ko_KR.EUC-KR", "Korean", "CP949"},
        {"ru_RU.UTF-8", "Russian", "CP1251"}, {"de_DE@euro", "German", "CP1252"},
        {"C", "English", "CP1252"},           {"POSIX", "English", "CP1252"},
        {"C.UTF-8", "English", "CP1252"},     {"xx_YY", "", "CP1252"},
    };
    // LC_ALL is saved and restored afterwards, because setenv changes it for the whole process.
    const char* saved = std::getenv("LC_ALL");
    const std::string savedValue = saved ? saved : "";
    for (const Case& c : cases) {
        ::setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(GetSystemLanguageName(), c.language) << c.locale;
        EXPECT_EQ(DefaultAnsiCodePage(), c.codePage) << c.locale;
    }
    if (saved)
        ::setenv("LC_ALL", savedValue.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}
