#pragma once
// The system's language as the program sees it: read from the locale environment (LC_ALL, LC_MESSAGES,
// LANG, in that order), the way the original asked Windows for the system locale.
#include <cstddef>
#include <string>
#include <string_view>

namespace clipmint {

// English name of the language of a locale name such as "zh_CN.UTF-8" or "de_DE@euro": "Chinese",
// "German". Empty for "C", "POSIX", an empty name or a language the table does not hold.
std::string LanguageNameForLocale(std::string_view localeName);
// Longest language name the system reading gives; a longer one reads as empty.
inline constexpr size_t kMaxLocaleTextLength = 18;

// LanguageNameForLocale of the first locale variable that is set and not empty; "English" when the
// locale is "C" or "POSIX" or none is set; empty for a language the table does not hold.
std::string GetSystemLanguageName();

} // namespace clipmint
