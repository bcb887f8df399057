#pragma once
// Stateless text routines shared by both programs' windows.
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

} // namespace clipmint
