#pragma once
// Text helpers with the rules the original class library applied to names, keys and numbers typed
// into files: trimming of blanks and control characters, case-insensitive comparison, and integer
// parsing in decimal or hexadecimal.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace clipmint {

// Drops leading and trailing blanks and control characters (every byte up to and including ' ').
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);

// Compares without regard to ASCII letter case; other bytes must match exactly.
bool SameText(std::string_view a, std::string_view b);
std::string LowerCaseAscii(std::string_view s);

// A signed 32-bit integer in decimal ("-12", "+7") or hexadecimal with a "$" or "0x" prefix ("$1F",
// "0x1f", "-$10"). Leading blanks are skipped; anything after the digits makes the text no number.
// Hexadecimal takes up to 32 bits and keeps their pattern ("$FFFFFFFF" is -1); decimal must fit in
// the int32 range.
std::optional<int32_t> TryStrToInt(std::string_view s);

} // namespace clipmint
