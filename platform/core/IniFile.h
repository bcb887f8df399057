#pragma once
// INI files as the original platform read and wrote them: "[Section]" header lines and "Key=Value"
// lines, read in the ANSI code page. Section and key names match without regard to case and the first
// match wins; a value is the text after the first "=" without surrounding blanks and control
// characters, a value enclosed in a pair of single or double quotes loses them, and at most
// kMaxIniValueLength characters of it are read. Lines starting with ";" are comments.
//
// Changes are kept in memory until UpdateFile, which rewrites the file safely (temporary file, then
// rename). Lines the program did not change keep their bytes, order and line endings; a new key goes
// after the last key of its section, a new section at the end of the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace clipmint {

// Limits checked before anything is allocated for a file: larger files are refused with EOutOfRange.
inline constexpr int64_t kMaxIniFileSize = 8 * 1024 * 1024;
inline constexpr size_t kMaxIniLineCount = 200000;
// Characters of a value that reading returns (the original read into a buffer of 2048).
inline constexpr size_t kMaxIniValueLength = 2047;

class TIniFile {
  public:
    // An empty file in memory; UpdateFile then needs a name.
    TIniFile();
    // Reads the file when it exists (a missing file reads as empty). The code page defaults to
    // AnsiCodePage(); a file starting with a UTF-8 byte-order mark is read and written as UTF-8.
    // Raises EOutOfRange for a file over the limits and EFOpenError when it exists but cannot be read.
    explicit TIniFile(const std::string& fileName);
    TIniFile(const std::string& fileName, const std::string& codePage);

    // Replaces the contents with the given bytes of an INI file (no file is read).
    void SetBytes(std::string_view bytes);
    // The file's bytes as UpdateFile writes them.
    std::string Bytes() const;

    const std::string& FileName() const { return fileName_; }
    const std::string& CodePage() const { return codePage_; }

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal, or hexadecimal with "$" or "0x"; a missing key or any other text gives the default.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // True when the integer read is not 0 ("yes" is no integer and gives the default).
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // The key names of the first section of that name, in file order, repeats included.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // "Key=Value" for each name of ReadSection, the value as ReadString gives it (so a repeated key
    // shows its first value each time).
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    // Every section name, in file order.
    std::vector<std::string> ReadSections() const;

    // Sets the value of the first such key, or adds the key. Names must be non-empty and, like the
    // value, free of line breaks; a section name must not hold "]", a key name no "=" and must not
    // start with "[" or ";". Anything else raises EConvertError: it would change the file's structure.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool Modified() const { return modified_; }
    // Writes the file through a temporary file and a rename; raises EFOpenError / EWriteError on
    // failure, leaving the file as it was.
    void UpdateFile();

  private:
    enum class TLineKind { Other, Section, Key };
    struct TLine {
        std::string raw;    // the line's bytes as read, without its line ending
        std::string ending; // "\r\n", "\n", "\r" or "" (last line without one)
        TLineKind kind = TLineKind::Other;
        std::string name;  // section or key name, trimmed (UTF-8)
        std::string value; // key value, trimmed, quotes still on (UTF-8)
    };

    void Load();
    void Parse(std::string_view bytes);
    static void Classify(TLine& line, const std::string& text, bool inSection);
    size_t FindSection(std::string_view section) const; // index of the header line, or npos
    size_t FindKey(size_t header, std::string_view key) const;
    std::string NewLineEnding() const;

    std::string fileName_;
    std::string codePage_;
    bool utf8Bom_ = false;
    std::vector<TLine> lines_;
    bool modified_ = false;
};

} // namespace clipmint
