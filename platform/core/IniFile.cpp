/*
 * Keeps an INI file as a list of lines, each holding its raw bytes and ending next to a kind
 * (section header, key or other) and a trimmed UTF-8 name and value. Parse builds the list,
 * decoding each line through the file's code page, or UTF-8 when a byte-order mark leads. Lookups
 * scan the list in order and compare names without regard to case. Writes encode new text back to
 * the code page and classify it again, so the parsed fields match the stored bytes. Bytes joins
 * the raw bytes and endings, which lets unchanged lines come out exactly as read.
 */
#include "platform/core/IniFile.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/core/Text.h"

#include <unordered_map>

namespace clipmint {

namespace {
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr size_t npos = std::string::npos;

// The first `limit` characters of a UTF-8 text (a character is a lead byte and its continuations).
std::string CutToCharacters(const std::string& s, size_t limit) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            continue;
        // Only lead bytes are counted. The cut falls before the lead byte of character number
        // limit+1, so a character is never split. For example, with "aéb" (61 C3 A9 62) and a
        // limit of 2, the cut comes at index 3 and gives "aé".
        if (chars == limit)
            return s.substr(0, i);
        ++chars;
    }
    return s;
}

std::string Unquote(const std::string& v) {
    // The size check keeps a lone quote character from being stripped. Mismatched quotes such as
    // "x' are left as they are.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}
} // namespace

TIniFile::TIniFile() : codePage_(AnsiCodePage()) {}

TIniFile::TIniFile(const std::string& fileName) : TIniFile(fileName, AnsiCodePage()) {}

TIniFile::TIniFile(const std::string& fileName, const std::string& codePage)
    : fileName_(fileName), codePage_(codePage) {
    Load();
}

void TIniFile::Load() {
    // A missing file is not an error: lines_ stays empty.
    if (!FileExists(fileName_))
        return;
    TFileStream f(fileName_, TFileMode::fmOpenRead);
    const int64_t size = f.Size();
    // The size is checked before the buffer is allocated, so an oversized file never gets a
    // matching allocation.
    if (size > kMaxIniFileSize)
        throw EOutOfRange("The file \"" + fileName_ + "\" is too large for a settings file");
    std::string bytes(static_cast<size_t>(size), '\0');
    f.ReadBuffer(bytes.data(), size);
    Parse(bytes);
}

void TIniFile::SetBytes(std::string_view bytes) {
    if (static_cast<int64_t>(bytes.size()) > kMaxIniFileSize)
        throw EOutOfRange("The text is too large for a settings file");
    Parse(bytes);
    modified_ = true;
}

void TIniFile::Parse(std::string_view bytes) {
    // The mark is remembered so that Bytes writes it back and new lines are encoded as UTF-8.
    utf8Bom_ = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    if (utf8Bom_)
        bytes.remove_prefix(kUtf8Bom.size());
    // Counts each "\n" and each "\r" not followed by "\n", so "\r\n" counts once. The total is an
    // upper bound on the lines pushed below, used both for the limit and for reserve. For example,
    // "a\r\nb\n" counts 3 but yields 2 lines.
    size_t count = 1;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++count;
    if (count > kMaxIniLineCount)
        throw EOutOfRange("The settings file has too many lines");

    TCodePageConverter converter(utf8Bom_ ? std::string("UTF-8") : codePage_);
    std::vector<TLine> lines;
    lines.reserve(count);
    bool inSection = false;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        TLine line;
        if (end == std::string_view::npos) {
            end = bytes.size();
        } else {
            // A "\r" at the very end of the bytes, or one not followed by "\n", is an ending of
            // its own.
            line.ending = (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
                              ? "\r\n"
                              : std::string(1, bytes[end]);
        }
        line.raw = std::string(bytes.substr(start, end - start));
        Classify(line, converter.ToUtf8(line.raw), inSection);
        // Once a header has been seen, every later line may be a key.
        inSection = inSection || line.kind == TLineKind::Section;
        // The ending is empty only for a last line without one, where end equals the size, so the
        // loop stops there.
        start = end + line.ending.size();
        lines.push_back(std::move(line));
    }
    // lines_ is replaced only after the whole parse has finished. An exception during parsing
    // therefore leaves the previous contents in place.
    lines_ = std::move(lines);
}

void TIniFile::Classify(TLine& line, const std::string& text, bool inSection) {
    // The fields are reset so that no earlier classification survives on a reused line.
    line.kind = TLineKind::Other;
    line.name.clear();
    line.value.clear();
    const std::string t = TrimLeft(text);
    if (t.empty() || t[0] == ';')
        return;
    if (t[0] == '[') {
        const size_t close = t.find(']');
        line.kind = TLineKind::Section;
        // The name runs from after "[" to the first "]", or to the end of the line when there is
        // none. For example, "[ Main ] x" gives "Main".
        line.name = Trim(std::string_view(t).substr(1, close == npos ? npos : close - 1));
        return;
    }
    if (!inSection)
        return; // lines before the first section belong to none
    const size_t eq = t.find('=');
    // Without "=", the whole line becomes the name with an empty value, and it still counts as a
    // key.
    line.name = Trim(std::string_view(t).substr(0, eq));
    if (eq != npos)
        line.value = Trim(std::string_view(t).substr(eq + 1));
    if (!line.name.empty())
        line.kind = TLineKind::Key;
}

size_t TIniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == TLineKind::Section && SameText(lines_[i].name, section))
            return i;
    return npos;
}

size_t TIniFile::FindKey(size_t header, std::string_view key) const {
    // The scan stops at the next header, so only the first section of a given name is searched.
    // Keys in a later section of the same name are never found.
    for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != TLineKind::Section; ++i)
        if (lines_[i].kind == TLineKind::Key && SameText(lines_[i].name, key))
            return i;
    return npos;
}

bool TIniFile::SectionExists(std::string_view section) const {
    return FindSection(section) != npos;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const size_t h = FindSection(section);
    return h != npos && FindKey(h, key) != npos;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    const size_t h = FindSection(section);
    const size_t k = h == npos ? npos : FindKey(h, key);
    if (k == npos)
        return std::string(defaultValue);
    // Quotes are removed before the length cut, so they do not count toward kMaxIniValueLength.
    return CutToCharacters(Unquote(lines_[k].value), kMaxIniValueLength);
}

int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const {
    return TryStrToInt(ReadString(section, key, "")).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // The default goes in as 1 or 0, so a missing or non-integer value maps back to defaultValue.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    const size_t h = FindSection(section);
    if (h == npos)
        return keys;
    for (size_t i = h + 1; i < lines_.size() && lines_[i].kind != TLineKind::Section; ++i)
        if (lines_[i].kind == TLineKind::Key)
            keys.push_back(lines_[i].name);
    return keys;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    // One pass with the first value of each key at hand, so that a long section takes linear time.
    std::vector<std::string> result;
    const size_t h = FindSection(section);
    if (h == npos)
        return result;
    // Maps each lower-cased key name to a pointer to its first value in lines_. try_emplace never
    // replaces an entry, so a repeated key looks up its first value. The pointers stay valid
    // because nothing changes lines_ during this const call.
    std::unordered_map<std::string, const std::string*> firstValue;
    for (size_t i = h + 1; i < lines_.size() && lines_[i].kind != TLineKind::Section; ++i) {
        if (lines_[i].kind != TLineKind::Key)
            continue;
        const std::string* value =
            firstValue.try_emplace(LowerCaseAscii(lines_[i].name), &lines_[i].value).first->second;
        result.push_back(lines_[i].name + "=" + CutToCharacters(Unquote(*value), kMaxIniValueLength));
    }
    return result;
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const TLine& line : lines_)
        if (line.kind == TLineKind::Section)
            names.push_back(line.name);
    return names;
}

// New lines copy the first ending found in the file. A file with no line ending gets "\r\n".
std::string TIniFile::NewLineEnding() const {
    for (const TLine& line : lines_)
        if (!line.ending.empty())
            return line.ending;
    return "\r\n";
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // The names are stored trimmed, but the checks run on the text as given.
    const std::string sectionName = Trim(section), keyName = Trim(key);
    if (sectionName.empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos)
        throw EConvertError("Invalid section name \"" + std::string(section) + "\"");
    if (keyName.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos ||
        keyName[0] == '[' || keyName[0] == ';')
        throw EConvertError("Invalid key name \"" + std::string(key) + "\"");
    if (HasLineBreak(value))
        throw EConvertError("A value cannot hold a line break");

    TCodePageConverter converter(utf8Bom_ ? std::string("UTF-8") : codePage_);
    const std::string ending = NewLineEnding();
    // The line is classified from its encoded bytes decoded again, so name and value are what
    // Bytes writes and a reload would read.
    auto makeLine = [&](const std::string& text, bool inSection) {
        TLine line;
        line.raw = converter.FromUtf8(text);
        line.ending = ending;
        Classify(line, converter.ToUtf8(line.raw), inSection);
        return line;
    };
    // A final line without an ending gets one first; otherwise the appended text would join it.
    auto endLastLine = [&] {
        if (!lines_.empty() && lines_.back().ending.empty())
            lines_.back().ending = ending;
    };

    size_t h = FindSection(sectionName);
    if (h == npos) {
        endLastLine();
        lines_.push_back(makeLine("[" + sectionName + "]", true));
        lines_.push_back(makeLine(keyName + "=" + std::string(value), true));
    } else if (const size_t k = FindKey(h, keyName); k != npos) {
        // Keeps the existing key's spelling of the name and its line ending. Only the rest of the
        // line is rewritten.
        TLine line = makeLine(lines_[k].name + "=" + std::string(value), true);
        line.ending = lines_[k].ending;
        lines_[k] = std::move(line);
    } else {
        // Comments or blank lines after the last key stay below the new one. For example, with the
        // header at 3, keys at 4 and 5 and a blank line at 6, the new key is inserted at 6.
        size_t at = h; // after the section's last key, or right after its header
        for (size_t i = h + 1; i < lines_.size() && lines_[i].kind != TLineKind::Section; ++i)
            if (lines_[i].kind == TLineKind::Key)
                at = i;
        // The line before the insertion point needs an ending, or the new line would run onto it.
        if (lines_[at].ending.empty())
            lines_[at].ending = ending;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at + 1),
                      makeLine(keyName + "=" + std::string(value), true));
    }
    modified_ = true;
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string TIniFile::Bytes() const {
    std::string out;
    if (utf8Bom_)
        out += kUtf8Bom;
    for (const TLine& line : lines_) {
        out += line.raw;
        out += line.ending;
    }
    return out;
}

void TIniFile::UpdateFile() {
    if (fileName_.empty())
        throw EFOpenError("Cannot create file \"\". No file name");
    const std::string bytes = Bytes();
    TSafeFileWriter writer(fileName_);
    writer.Stream().WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    writer.Commit();
    // modified_ is cleared only after Commit returns, so a failed write leaves it set.
    modified_ = false;
}

} // namespace clipmint
