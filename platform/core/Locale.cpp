/*
 * Turns a locale name into an English language name by taking the language code at its front and
 * looking it up in a fixed table. Also reads the process's locale from the environment.
 */
#include "platform/core/Locale.h"

#include "platform/core/Text.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace clipmint {

namespace {
// ISO 639-1 codes and the English names the system gives for them.
constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"af", "Afrikaans"},  {"am", "Amharic"},   {"ar", "Arabic"},     {"az", "Azerbaijani"},
    {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"bn", "Bangla"},     {"bs", "Bosnian"},
    {"ca", "Catalan"},    {"cs", "Czech"},     {"cy", "Welsh"},      {"da", "Danish"},
    {"de", "German"},     {"el", "Greek"},     {"en", "English"},    {"es", "Spanish"},
    {"et", "Estonian"},   {"eu", "Basque"},    {"fa", "Persian"},    {"fi", "Finnish"},
    {"fil", "Filipino"},  {"fr", "French"},    {"ga", "Irish"},      {"gl", "Galician"},
    {"gu", "Gujarati"},   {"he", "Hebrew"},    {"hi", "Hindi"},      {"hr", "Croatian"},
    {"hu", "Hungarian"},  {"hy", "Armenian"},  {"id", "Indonesian"}, {"is", "Icelandic"},
    {"it", "Italian"},    {"ja", "Japanese"},  {"ka", "Georgian"},   {"kk", "Kazakh"},
    {"km", "Khmer"},      {"kn", "Kannada"},   {"ko", "Korean"},     {"lo", "Lao"},
    {"lt", "Lithuanian"}, {"lv", "Latvian"},   {"mk", "Macedonian"}, {"ml", "Malayalam"},
    {"mn", "Mongolian"},  {"mr", "Marathi"},   {"ms", "Malay"},      {"mt", "Maltese"},
    {"nb", "Norwegian"},  {"ne", "Nepali"},    {"nl", "Dutch"},      {"nn", "Norwegian"},
    {"no", "Norwegian"},  {"pa", "Punjabi"},   {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},   {"si", "Sinhala"},    {"sk", "Slovak"},
    {"sl", "Slovenian"},  {"sq", "Albanian"},  {"sr", "Serbian"},    {"sv", "Swedish"},
    {"sw", "Kiswahili"},  {"ta", "Tamil"},     {"te", "Telugu"},     {"th", "Thai"},
    {"tr", "Turkish"},    {"uk", "Ukrainian"}, {"ur", "Urdu"},       {"uz", "Uzbek"},
    {"vi", "Vietnamese"}, {"zh", "Chinese"},   {"zu", "isiZulu"},
};

std::string LocaleVariable() {
    // Takes the first of these variables that is set and not empty. The result is empty when none
    // is.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return v;
    }
    return {};
}
} // namespace

std::string LanguageNameForLocale(std::string_view localeName) {
    // The code ends at the first "_", ".", "@" or "-", or covers the whole name when none occurs.
    // It is lower-cased, so "DE_de@euro" gives "de" and then "German".
    const size_t end = localeName.find_first_of("_.@-");
    const std::string code = LowerCaseAscii(localeName.substr(0, end));
    for (const auto& [iso, english] : kLanguages)
        if (code == iso)
            return english.size() > kMaxLocaleTextLength ? std::string() : std::string(english);
    return {};
}

std::string GetSystemLanguageName() {
    const std::string locale = LocaleVariable();
    // The rfind check at position 0 is a prefix test covering names such as "C.UTF-8". These names
    // need this case because the table holds no "c" entry, so they would otherwise read as empty.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
        return "English";
    return LanguageNameForLocale(locale);
}

} // namespace clipmint
