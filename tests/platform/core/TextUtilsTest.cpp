/*
 * Tests ReplaceAll's repeated rewriting, including a rewrite that never settles and a long input,
 * and the derivation of an English language name from a locale string or from the process's locale
 * environment variables.
 */
#include "platform/core/TextUtils.h"
#include "platform/core/Locale.h"

#include <gtest/gtest.h>

using namespace clipmint;

TEST(ReplaceAll, Cases) {
    struct Case {
        const char *src, *oldText, *newText, *out;
    };
    const Case cases[] = {
        {"Save 1% frames?", "1%", "250", "Save 250 frames?"},
        {"1% of 1%", "1%", "x", "x of x"},
        {"a 1% b", "1%", "1%x", "a 1% b"}, // the old text inside the new: nothing replaced
        {"abc", "zz", "y", "abc"},
        {"abc", "", "y", "abc"},
        {"aab", "ab", "b", "b"}, // the occurrence the first replacement forms is replaced too
        {"Aa", "a", "b", "Ab"},  // exact, case-sensitive
        {"", "a", "b", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceAll(c.src, c.oldText, c.newText), c.out) << c.src << " " << c.oldText;
}

TEST(ReplaceAll, RewritingThatNeverStopsEndsWithTheSourceUnchanged) {
    // ab -> bbaa forms a new "ab" with its left neighbour on every step and grows for ever.
    EXPECT_EQ(ReplaceAll("aab", "ab", "bbaa"), "aab");
}

TEST(ReplaceAll, ManyOccurrencesInALongText) {
    std::string expected;
    // The 200000 replacements each turn one character into two, checking that every occurrence in
    // a long text is replaced; the expected text is built by plain appending.
    for (int i = 0; i < 200000; ++i)
        expected += "yz";
    EXPECT_EQ(ReplaceAll(std::string(200000, 'x'), "x", "yz"), expected);
}

TEST(LanguageName, FromLocaleNames) {
    struct Case {
        const char *locale, *name;
    };
    // Territory, codeset and @ modifier do not change the name; C, POSIX, C.UTF-8, unknown codes
    // and the empty string all give an empty name.
    const Case cases[] = {
        {"en_US.UTF-8", "English"},
        {"zh_CN.GB18030", "Chinese"},
        {"zh_TW", "Chinese"},
        {"ja_JP.UTF-8", "Japanese"},
        {"de", "German"},
        {"pt_BR@euro", "Portuguese"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"xx_YY", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageNameForLocale(c.locale), c.name) << c.locale;
}

TEST(LanguageName, SystemNameFollowsTheLocaleVariables) {
    const char* saved[3];
    const char* vars[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string keep[3];
    // The values are copied into keep before anything is changed, because the pointers getenv
    // returns may no longer be valid after setenv; at the end each variable is restored or unset
    // as it was.
    for (int i = 0; i < 3; ++i) {
        saved[i] = std::getenv(vars[i]);
        if (saved[i])
            keep[i] = saved[i];
    }
    ::unsetenv("LC_ALL");
    ::setenv("LC_MESSAGES", "", 1);
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    // An empty LC_MESSAGES is passed over, so LANG decides here; setting LC_ALL afterwards takes
    // precedence over both.
    EXPECT_EQ(GetSystemLanguageName(), "French");
    ::setenv("LC_ALL", "ko_KR.UTF-8", 1);
    EXPECT_EQ(GetSystemLanguageName(), "Korean");
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            ::setenv(vars[i], keep[i].c_str(), 1);
        else
            ::unsetenv(vars[i]);
    }
}
