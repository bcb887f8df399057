/*
 * Table-driven gtest checks for the text helpers: TryStrToInt's parsing of signed decimal and $ or
 * 0x hexadecimal text into an optional 32-bit value, and the Trim, TrimLeft and SameText helpers.
 */
#include "platform/core/Text.h"

#include <gtest/gtest.h>

using namespace clipmint;

TEST(Text, TryStrToIntAcceptsDecimalAndBothHexForms) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // Hex text is read as an unsigned 32-bit pattern, so $FFFFFFFF gives -1 and $80000000 gives
    // INT32_MIN, while a ninth hex digit or decimal 2147483648 yields no value; leading blanks are
    // accepted but trailing ones are not.
    const Case cases[] = {
        {"0", 0},
        {"30", 30},
        {"-7", -7},
        {"+7", 7},
        {"  12", 12},
        {"$1E", 30},
        {"0x1E", 30},
        {"0X1e", 30},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"yes", std::nullopt},
        {"x1E", std::nullopt},
        {"1E", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TryStrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, TrimDropsBlanksAndControlCharacters) {
    EXPECT_EQ(Trim(" \t\x01 German \r\n"), "German");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(TrimLeft("  a b "), "a b ");
    EXPECT_TRUE(SameText("LabelGif.Caption", "labelgif.CAPTION"));
    EXPECT_FALSE(SameText("abc", "abd"));
    EXPECT_FALSE(SameText("\xC3\x89", "\xC3\xA9")); // only ASCII letters fold
}
