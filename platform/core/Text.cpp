/*
 * Byte-wise ASCII text helpers: trimming, case folding and comparison, and a strict signed 32-bit
 * parser. Each takes a string_view and returns a new string or value. Bytes at or above 128 are
 * never folded or trimmed.
 */
#include "platform/core/Text.h"

#include <limits>

namespace clipmint {

namespace {
bool IsTrimmed(unsigned char c) {
    // Every byte up to 0x20 counts as blank, so tabs, newlines and NUL are trimmed. Callers cast
    // to unsigned char, so bytes from 128 up stay.
    return c <= ' ';
}
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string TrimLeft(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && IsTrimmed(static_cast<unsigned char>(s[b])))
        ++b;
    return std::string(s.substr(b));
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsTrimmed(static_cast<unsigned char>(s[b])))
        ++b;
    // The e > b bound stops this loop where the first one ended, so all-blank input gives an empty
    // string.
    while (e > b && IsTrimmed(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

// Sizes are compared first, so texts of different length are unequal without a scan.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string LowerCaseAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = LowerAscii(c);
    return r;
}

std::optional<int32_t> TryStrToInt(std::string_view s) {
    size_t i = 0;
    // Only spaces and tabs are skipped here, not every byte Trim drops; a trailing blank fails in
    // the digit loop.
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    bool hex = false;
    // "$" and "0x" both select base 16; "0x" needs both bytes present, so a lone "0" stays
    // decimal.
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // An empty string, or a sign or prefix with no digits after it, is no number: "-" and "0x"
    // both fail here.
    if (i >= s.size())
        return std::nullopt;
    uint64_t v = 0;
    // Decimal allows 2147483648 only with a minus sign, so "-2147483648" parses but "2147483648"
    // fails.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    for (; i < s.size(); ++i) {
        const int d = hex ? HexValue(s[i]) : ((s[i] >= '0' && s[i] <= '9') ? s[i] - '0' : -1);
        if (d < 0)
            return std::nullopt;
        v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        // Checking after every digit keeps v at most limit*16+15, far from uint64 overflow.
        if (v > limit)
            return std::nullopt;
    }
    // Hexadecimal keeps the 32-bit pattern; the sign then applies to that value.
    int64_t r =
        hex ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))) : static_cast<int64_t>(v);
    // The sign applies after the 32-bit cast: "$FFFFFFFF" gives -1, so "-$FFFFFFFF" gives 1.
    if (negative)
        r = -r;
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max()) {
        // Only "-$80000000" gets here: its negation wraps like the original's 32-bit arithmetic.
        return static_cast<int32_t>(static_cast<uint32_t>(r));
    }
    return static_cast<int32_t>(r);
}

} // namespace clipmint
