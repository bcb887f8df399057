#include "Locale.h"

#include "Text.h"

#include <cstdlib>
#include <utility>

namespace clipmint {

namespace {
// ISO 639-1 codes and the English names Windows gives those languages.
constexpr std::pair<const char*, const char*> kLanguages[] = {
    {"ar", "Arabic"},     {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"cs", "Czech"},
    {"da", "Danish"},     {"de", "German"},     {"el", "Greek"},      {"en", "English"},
    {"es", "Spanish"},    {"et", "Estonian"},   {"fa", "Persian"},    {"fi", "Finnish"},
    {"fr", "French"},     {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "Croatian"},
    {"hu", "Hungarian"},  {"id", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
    {"ko", "Korean"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"ms", "Malay"},
    {"nb", "Norwegian"},  {"nl", "Dutch"},      {"no", "Norwegian"},  {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},    {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"sr", "Serbian"},    {"sv", "Swedish"},    {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"zh", "Chinese"},
};

std::string LocaleVariable() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return {};
}
} // namespace

std::string LanguageNameForLocale(std::string_view localeName) {
    const size_t end = localeName.find_first_of("_.@-");
    const std::string code = LowerCaseAscii(localeName.substr(0, end));
    for (const auto& [iso, english] : kLanguages)
        if (code == iso) return english;
    return {};
}

std::string SystemLanguageName() {
    const std::string locale = LocaleVariable();
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "English";
    return LanguageNameForLocale(locale);
}

} // namespace clipmint
