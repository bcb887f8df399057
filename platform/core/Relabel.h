#pragma once
// Relabelling a window from its section of a language file. Each line holds a component name, a dot,
// a property name, "=" and a value; the window's toolkit side (TRelabelTarget) finds the component and
// property and sets them, this side reads the lines and converts the values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace clipmint {

class TIniFile;

// The pieces of `text` between the delimiters: empty pieces between two delimiters stay, an empty last
// piece is dropped ("a||||b" gives a, "", b; "a||" gives a; "" gives nothing).
std::vector<std::string> SplitString(std::string_view text, std::string_view delimiter);

// How a value reaches a property, by the kind of the property's type. One list for the parser and
// for the widgets' property access (platform/ui/Properties.h).
enum class TPropertyKind {
    None,    // the component has no property of that name (or there is no such component)
    Integer, // signed decimal, or hexadecimal with "$"; anything else is an error
    Text,    // the value unchanged
    Strings, // the value split at every "||" replaces the list's lines
    Other,   // enumerations, Booleans, real numbers, fonts, events...: ignored
};

// The kind of a property of the original class library by its name (Caption, Hint, Left, Items...),
// matched without regard to case; Other for names it does not list. A target may use it for the
// properties its widgets map.
TPropertyKind StandardPropertyKind(std::string_view property);

// A window whose components can be set by name. Component names ("" = the window itself) and property
// names are matched without regard to case by the implementation.
class TRelabelTarget {
  public:
    virtual ~TRelabelTarget() = default;
    // The kind of that property; None when there is no such component or property.
    virtual TPropertyKind PropertyKind(const std::string& component, const std::string& property) = 0;
    virtual void SetIntegerProperty(const std::string& component, const std::string& property,
                                    int32_t value) = 0;
    virtual void SetTextProperty(const std::string& component, const std::string& property,
                                 const std::string& value) = 0;
    virtual void SetStringsProperty(const std::string& component, const std::string& property,
                                    const std::vector<std::string>& lines) = 0;
};

// One relabelling line taken apart.
struct TPropertyLine {
    std::string Component; // text before the key's first ".", trimmed ("" = the window)
    std::string Property;  // text after it, trimmed (the whole key when it has no ".")
    std::string Value;     // the value up to a second "=", untrimmed
};

// Takes one "Key=Value" line of a section apart; nothing when it has no value (the line is malformed).
std::optional<TPropertyLine> ParsePropertyLine(std::string_view line);

// Sets one property from text by its kind; nothing for an unknown component or property or an ignored
// kind. Raises EConvertError for an Integer property whose value is no integer.
void SetComponentProperty(TRelabelTarget& target, const std::string& component, const std::string& property,
                          const std::string& value);

// Relabels a window from the section named formName, line by line in file order. A malformed line, a
// value that does not convert or any other error stops silently; lines applied before it stay. A
// missing or unreadable file changes nothing. Always returns true.
bool LoadFormLanguage(TRelabelTarget& target, const std::string& formName, const TIniFile& languageFile);
bool LoadFormLanguage(TRelabelTarget& target, const std::string& formName, const std::string& fileName);

} // namespace clipmint
