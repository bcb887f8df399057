#pragma once
// The ANSI code page of 8-bit text files (settings, language files) and the conversions between it and
// UTF-8, the program's inner text form. Code pages are named as iconv names them ("CP1252", "CP936").
#include <memory>
#include <string>
#include <string_view>

namespace clipmint {

// The code page used where none is named; DefaultAnsiCodePage() until SetAnsiCodePage is called.
std::string AnsiCodePage();
// Raises EConvertError when iconv does not know the name (the setting then stays as it was).
void SetAnsiCodePage(const std::string& codePage);
// From the locale's language: Chinese CP936, Japanese CP932, Korean CP949, Russian CP1251, else CP1252.
std::string DefaultAnsiCodePage();
// The same choice for an English language name ("Chinese", "Japanese", ...).
std::string CodePageForLanguage(std::string_view englishLanguageName);

// Converts many texts between one code page and UTF-8, opening the conversion once. The rules for
// undefined bytes and missing characters are those of AnsiToUtf8 and Utf8ToAnsi below.
class TCodePageConverter {
  public:
    // Raises EConvertError when iconv does not know the code page.
    explicit TCodePageConverter(const std::string& codePage);
    ~TCodePageConverter();
    TCodePageConverter(const TCodePageConverter&) = delete;
    TCodePageConverter& operator=(const TCodePageConverter&) = delete;

    std::string ToUtf8(std::string_view bytes);
    std::string FromUtf8(std::string_view text);

  private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// Bytes in the code page to UTF-8. A byte sequence the code page does not define becomes U+FFFD, one
// per byte that cannot start a character. Raises EConvertError for an unknown code page.
std::string AnsiToUtf8(std::string_view bytes, const std::string& codePage);
std::string AnsiToUtf8(std::string_view bytes);
// UTF-8 to bytes in the code page. A character the code page lacks, and each byte of invalid UTF-8,
// becomes "?". Raises EConvertError for an unknown code page.
std::string Utf8ToAnsi(std::string_view text, const std::string& codePage);
std::string Utf8ToAnsi(std::string_view text);

} // namespace clipmint
