#pragma once
// The Languages folder beside the program: Lug.idx lists the language names in menu order,
// <name>.isl holds a language's texts, <name>.bmp its flag picture. File names are matched without
// regard to letter case, as on the original platform.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace clipmint {

inline constexpr const char* kLanguagesFolder = "Languages/";
inline constexpr const char* kLanguageIndexName = "Lug.idx";
// Lug.idx is a short list of names: a larger file is not read (no languages).
inline constexpr int64_t kMaxLanguageIndexSize = 64 * 1024;

struct TLanguage {
    std::string Name;     // as listed in Lug.idx, trimmed
    std::string IslFile;  // the language file found for it
    std::string FlagFile; // its flag picture, empty when there is none
};

// Letters (of any script), digits, blanks, underscores and hyphens only, and not empty: such a name
// cannot lead outside the Languages folder.
bool IsPlainLanguageName(std::string_view name);

// The languages of appDir + "Languages/Lug.idx" in file order: each line (ending at CR LF, LF or CR)
// trimmed, in the ANSI code page; empty lines, names that are not plain, repeats of an earlier name
// (in any letter case) and names without a .isl file are skipped. No Lug.idx, or one over the limit,
// gives no languages. Never throws.
std::vector<TLanguage> ReadLanguageIndex(const std::string& appDir);

// The file appDir + "Languages/" + name + extension (".isl", ".bmp") matched without regard to case;
// empty when it does not exist or the name is not plain.
std::string FindLanguageFile(const std::string& appDir, std::string_view name, std::string_view extension);

// The language chosen at start-up: the stored name; an empty one is replaced by the system language;
// a name not among `names` (compared without regard to case) becomes "English".
std::string ChooseStartupLanguage(const std::string& stored, const std::vector<std::string>& names,
                                  const std::string& systemLanguage);

// The position of `name` in `names`, compared exactly (byte for byte); -1 when absent.
int IndexOfLanguage(const std::vector<std::string>& names, std::string_view name);

} // namespace clipmint
