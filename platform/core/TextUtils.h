#pragma once
// Stateless text routines shared by both programs' windows: template replacement and the system's
// language name.
#include <cstddef>
#include <string>
#include <string_view>

namespace clipmint {

// Bounds on ReplaceAll's rewriting: the most replacements, and the longest result (never more than
// one copy of the new text per source byte, nor kMaxReplaceAllLength). A rewriting that goes beyond
// either would not stop, and the source is returned unchanged.
inline constexpr size_t kMaxReplaceAllSteps = size_t{1} << 20;
inline constexpr size_t kMaxReplaceAllLength = size_t{1} << 24;

// The source with every occurrence of oldText replaced by newText. The search restarts after each
// replacement, so an occurrence formed by the new text with its neighbours is replaced as well.
// Unchanged when oldText is empty or occurs inside newText.
std::string ReplaceAll(const std::string& source, const std::string& oldText, const std::string& newText);

// Longest language name the system reading gives; a longer one reads as empty.
inline constexpr size_t kMaxLocaleTextLength = 18;

// English name of the language of a POSIX locale name ("zh_CN.UTF-8" gives "Chinese"); empty for
// "C", "POSIX", an unknown language or a name longer than kMaxLocaleTextLength.
std::string LanguageNameOfLocale(std::string_view locale);

// English name of the system's language, taken from LC_ALL, LC_MESSAGES or LANG (the first set).
std::string GetSystemLanguageName();

} // namespace clipmint
