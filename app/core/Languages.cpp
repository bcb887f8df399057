/*
 * Checks that language names are plain, finds a language's files in the Languages folder without
 * regard to case, reads the index into a list of languages with their .isl and flag files, and
 * picks the start-up language. ReadLanguageIndex reads the whole index first, converts it from
 * ANSI to UTF-8, then splits it into lines. Each line is filtered by IsPlainLanguageName, by a
 * lower-cased set of names already kept, and by whether its .isl file exists. FindLanguageFile
 * runs the same name check before it builds any path.
 */
#include "app/core/Languages.h"

#include "platform/core/CodePage.h"
#include "platform/core/FileNames.h"
#include "platform/core/Stream.h"
#include "platform/core/Text.h"

#include <QChar>
#include <QList>
#include <QString>
#include <algorithm>
#include <unordered_set>

namespace clipmint {

bool IsPlainLanguageName(std::string_view name) {
    if (name.empty())
        return false;
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // fromUtf8 replaces invalid sequences, so bad UTF-8 shows up as re-encoded bytes that differ
    // from the input.
    if (text.toUtf8() != QByteArray(name.data(), static_cast<qsizetype>(name.size())))
        return false; // bad UTF-8
    for (const uint u : text.toUcs4()) {
        const char32_t c = u;
        const bool asciiPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == ' ' || c == '_' || c == '-';
        // Beyond ASCII only letters pass, so ASCII punctuation such as '.', '/' and '\\' always
        // rejects the name.
        if (asciiPlain || (c >= 0x80 && QChar::isLetter(c)))
            continue;
        return false;
    }
    return true;
}

std::string FindLanguageFile(const std::string& appDir, std::string_view name, std::string_view extension) {
    if (!IsPlainLanguageName(name))
        return {};
    return FindFileIgnoringCase(appDir + kLanguagesFolder, std::string(name) + std::string(extension));
}

std::vector<TLanguage> ReadLanguageIndex(const std::string& appDir) {
    std::vector<TLanguage> languages;
    std::string bytes;
    try {
        const std::string index = FindFileIgnoringCase(appDir + kLanguagesFolder, kLanguageIndexName);
        if (index.empty())
            return languages;
        TFileStream f(index, TFileMode::fmOpenRead);
        if (f.Size() > kMaxLanguageIndexSize)
            return languages;
        // The size was checked against kMaxLanguageIndexSize just above, so this allocation stays
        // small.
        bytes.resize(static_cast<size_t>(f.Size()));
        f.ReadBuffer(bytes.data(), f.Size());
        bytes = AnsiToUtf8(bytes);
    } catch (const std::exception&) {
        return languages;
    }
    // The folder is listed once for all the names, however many the index holds.
    const TFolderFiles folder(appDir + kLanguagesFolder);
    std::unordered_set<std::string> seen; // the names kept so far, in lower case
    size_t start = 0;
    // Uses <= so a last line without a newline is still read. For "A\n": the first pass gives "A"
    // and start 2; the pass at start 2 gives an empty name, which is skipped; start then becomes 3
    // and the loop ends.
    while (start <= bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string name = Trim(std::string_view(bytes).substr(start, end - start));
        // CR LF advances two bytes and a lone CR or LF one. For "A\r\nB", end is 1 and start
        // becomes 3.
        start = end + ((end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ? 2 : 1);
        if (!IsPlainLanguageName(name))
            continue; // also an empty line
        if (seen.count(LowerCaseAscii(name)))
            continue;
        std::string isl = folder.Find(name + ".isl");
        if (isl.empty())
            continue;
        // A name counts as seen only once its .isl is found, so a later line with the same name is
        // still tried if this one had no file.
        seen.insert(LowerCaseAscii(name));
        languages.push_back({name, std::move(isl), folder.Find(name + ".bmp")});
    }
    return languages;
}

std::string ChooseStartupLanguage(const std::string& stored, const std::vector<std::string>& names,
                                  const std::string& systemLanguage) {
    const std::string name = stored.empty() ? systemLanguage : stored;
    const bool listed =
        std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
    // "English" is returned even when it is not among names.
    return listed ? name : std::string("English");
}

int IndexOfLanguage(const std::vector<std::string>& names, std::string_view name) {
    // The comparison is exact, while ChooseStartupLanguage matches without case and returns the
    // stored spelling, so a name that differs only in case from the listed one gives -1 here.
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

} // namespace clipmint
