/*
 * Applies one section of a language file to a window. Each "Component.Property=Value" line is
 * split apart, the target is asked for the property's kind, and the value is converted and passed
 * to the matching setter. The first line that cannot be parsed or applied ends relabelling.
 * Exceptions are caught, so both LoadFormLanguage overloads return true.
 */
#include "platform/core/Relabel.h"

#include "platform/core/Exceptions.h"
#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

namespace clipmint {

std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter) {
    std::vector<std::string> pieces;
    // An empty delimiter gives the whole text as one piece, or no piece for empty text.
    if (delimiter.empty()) {
        if (!text.empty())
            pieces.emplace_back(text);
        return pieces;
    }
    size_t at;
    while ((at = text.find(delimiter)) != std::string_view::npos) {
        pieces.emplace_back(text.substr(0, at));
        text.remove_prefix(at + delimiter.size());
    }
    // Empty pieces between adjacent delimiters are kept, but a trailing empty piece is not. For
    // example, "a==b=" split on "=" gives "a", "", "b".
    if (!text.empty())
        pieces.emplace_back(text);
    return pieces;
}

TPropertyKind StandardPropertyKind(std::string_view property) {
    static constexpr const char* kIntegers[] = {"Left",      "Top",       "Width",       "Height",
                                                "Tag",       "Color",     "TabOrder",    "HelpContext",
                                                "ItemIndex", "MaxLength", "ClientWidth", "ClientHeight"};
    static constexpr const char* kTexts[] = {"Caption", "Hint",  "Text",       "Filter",
                                             "Name",    "Title", "DefaultExt", "HelpKeyword"};
    static constexpr const char* kStrings[] = {"Items", "Lines"};
    // Names match without regard to case. The integer list is checked first, and any name outside
    // all three lists is Other.
    for (const char* n : kIntegers)
        if (SameText(property, n))
            return TPropertyKind::Integer;
    for (const char* n : kTexts)
        if (SameText(property, n))
            return TPropertyKind::Text;
    for (const char* n : kStrings)
        if (SameText(property, n))
            return TPropertyKind::Strings;
    return TPropertyKind::Other;
}

std::optional<TPropertyLine> ParsePropertyLine(std::string_view line) {
    const std::vector<std::string> parts = SplitString(line, "=");
    // "Key=" splits into one piece, so a line with an empty value also gives nullopt. Value is
    // parts[1], the text between the first and the second "=".
    if (parts.size() < 2)
        return std::nullopt;
    const std::string key = Trim(parts[0]);
    const size_t dot = key.find('.');
    TPropertyLine result;
    // Without a dot, Component stays empty and the whole key is the property. Otherwise the first
    // dot separates the two.
    if (dot == std::string::npos) {
        result.Property = key;
    } else {
        result.Component = Trim(std::string_view(key).substr(0, dot));
        result.Property = Trim(std::string_view(key).substr(dot + 1));
    }
    result.Value = parts[1];
    return result;
}

void SetComponentProperty(TRelabelTarget& target, const std::string& component, const std::string& property,
                          const std::string& value) {
    switch (target.PropertyKind(component, property)) {
    case TPropertyKind::Integer: {
        const std::optional<int32_t> number = TryStrToInt(value);
        // A non-integer value throws EConvertError, which the loader catches.
        if (!number)
            throw EConvertError("'" + value + "' is not a valid integer value");
        target.SetIntegerProperty(component, property, *number);
        break;
    }
    case TPropertyKind::Text:
        target.SetTextProperty(component, property, value);
        break;
    case TPropertyKind::Strings:
        // The list items are written joined by "||".
        target.SetStringsProperty(component, property, SplitString(value, "||"));
        break;
    case TPropertyKind::None:
    case TPropertyKind::Other:
        break;
    }
}

bool LoadFormLanguage(TRelabelTarget& target, const std::string& formName, const TIniFile& languageFile) {
    try {
        for (const std::string& line : languageFile.ReadSectionValues(formName)) {
            const std::optional<TPropertyLine> p = ParsePropertyLine(line);
            // The first line that cannot be parsed ends the whole section rather than being
            // skipped.
            if (!p)
                break;
            SetComponentProperty(target, p->Component, p->Property, p->Value);
        }
    } catch (const std::exception&) {
        // A line that cannot be applied ends this window's relabelling; what was applied stays.
    }
    return true;
}

bool LoadFormLanguage(TRelabelTarget& target, const std::string& formName, const std::string& fileName) {
    try {
        // A constructor failure, such as an oversized or unreadable file, is caught below and
        // still returns true.
        const TIniFile file(fileName);
        return LoadFormLanguage(target, formName, file);
    } catch (const std::exception&) {
        return true;
    }
}

} // namespace clipmint
