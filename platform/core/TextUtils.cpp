#include "TextUtils.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace clipmint {

std::string ReplaceAll(const std::string& source, const std::string& oldText, const std::string& newText) {
    if (oldText.empty() || newText.find(oldText) != std::string::npos)
        return source;
    const size_t maxLength = std::min(kMaxReplaceAllLength, (source.size() + 1) * (newText.size() + 1));
    // The text is kept as a finished part holding no occurrence and the rest still to look at (kept
    // reversed, so that the new text goes in front of it cheaply). Moving the rest over one byte at a
    // time finds the leftmost occurrence first, also one that the new text forms with its neighbours.
    std::string done;
    std::string rest(source.rbegin(), source.rend());
    size_t steps = 0;
    while (!rest.empty()) {
        done.push_back(rest.back());
        rest.pop_back();
        if (done.size() < oldText.size() ||
            done.compare(done.size() - oldText.size(), oldText.size(), oldText) != 0)
            continue;
        if (++steps > kMaxReplaceAllSteps ||
            done.size() - oldText.size() + newText.size() + rest.size() > maxLength)
            return source;
        done.resize(done.size() - oldText.size());
        rest.append(newText.rbegin(), newText.rend());
    }
    return done;
}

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

} // namespace

std::string LanguageNameOfLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    for (const auto& [iso, name] : kLanguages) {
        if (iso == code)
            return name.size() > kMaxLocaleTextLength ? std::string() : std::string(name);
    }
    return {};
}

std::string GetSystemLanguageName() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value)
            return LanguageNameOfLocale(value);
    }
    return {};
}

} // namespace clipmint
