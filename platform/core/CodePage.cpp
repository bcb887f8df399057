/*
 * Keeps one process-wide code page name and converts text between it, or any named code page, and
 * UTF-8 through iconv. The name is chosen lazily from the system language and guarded by a mutex.
 * A TCodePageConverter opens one descriptor per direction at construction, and input with no byte
 * at or above 0x80 is returned unchanged without calling iconv. Convert drives iconv, grows the
 * output when it runs out, and replaces each bad or cut-off sequence, skipping bytes by a rule
 * chosen per direction. The free functions build a converter for each call.
 */
#include "platform/core/CodePage.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Locale.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <optional>

namespace clipmint {

namespace {

std::mutex gCodePageLock;
// Empty until the first AnsiCodePage or SetAnsiCodePage; gCodePageLock guards every read and
// write.
std::optional<std::string> gCodePage;

// One iconv conversion descriptor, closed on every path.
class TIconv {
  public:
    TIconv(const std::string& to, const std::string& from) : cd_(::iconv_open(to.c_str(), from.c_str())) {
        // On failure the message names the side that is not UTF-8, which is the code page in both
        // directions the converter uses.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw EConvertError("Unknown code page \"" + (to == "UTF-8" ? from : to) + "\"");
    }
    // The constructor throws on a failed open, so cd_ is always a valid descriptor here; the
    // deleted copy operations keep it closed exactly once.
    ~TIconv() { ::iconv_close(cd_); }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    iconv_t Get() const { return cd_; }

  private:
    iconv_t cd_;
};

bool IsAscii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Length of the UTF-8 sequence a lead byte starts (1 for a byte that cannot lead one).
size_t Utf8SequenceLength(unsigned char lead) {
    // Example: 0xE4 gives 3 and 0xD0 gives 2, while 0xF5 to 0xFF and 0x80 to 0xC1 (continuation
    // bytes and the overlong leads C0, C1) give 1.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

// Runs the whole input through cd. skipBad(rest) tells how many input bytes an undefined or
// incomplete sequence at the front of rest takes; `replacement` stands in for them.
template <typename SkipFn>
std::string Convert(TIconv& cd, std::string_view input, std::string_view replacement, SkipFn skipBad) {
    std::string out;
    // Starting room is three output bytes per input byte plus 16, e.g. 46 bytes for 10; E2BIG
    // below grows it.
    out.resize(input.size() * 3 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    // resize may move the buffer, so dst is rebuilt from the bytes already written. Example: size
    // 46, used 40, need 64 gives size 156 and outLeft 116.
    auto ensure = [&](size_t need) {
        if (outLeft >= need)
            return;
        const size_t used = static_cast<size_t>(dst - out.data());
        out.resize(out.size() * 2 + need);
        dst = out.data() + used;
        outLeft = out.size() - used;
    };
    while (inLeft > 0) {
        // Any result other than -1 means all remaining input was converted.
        if (::iconv(cd.Get(), &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            ensure(64);
            continue;
        }
        // EILSEQ (no such character) or EINVAL (cut off at the end): replace and go on after it.
        ensure(replacement.size());
        for (const char c : replacement)
            *dst++ = c;
        outLeft -= replacement.size();
        // At least one byte is skipped so the loop always moves on, and never more than what
        // remains.
        const size_t skip = std::min(inLeft, std::max<size_t>(1, skipBad(std::string_view(in, inLeft))));
        in += skip;
        inLeft -= skip;
        ::iconv(cd.Get(), nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
    }
    // The final flush call may write a closing shift sequence, so room is made for it before
    // trimming the output to what was written.
    ensure(16);
    ::iconv(cd.Get(), nullptr, nullptr, &dst, &outLeft);
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

} // namespace

std::string CodePageForLanguage(std::string_view englishLanguageName) {
    if (englishLanguageName == "Chinese")
        return "CP936";
    if (englishLanguageName == "Japanese")
        return "CP932";
    if (englishLanguageName == "Korean")
        return "CP949";
    if (englishLanguageName == "Russian")
        return "CP1251";
    return "CP1252";
}

std::string DefaultAnsiCodePage() {
    return CodePageForLanguage(GetSystemLanguageName());
}

std::string AnsiCodePage() {
    std::lock_guard<std::mutex> lock(gCodePageLock);
    if (!gCodePage)
        gCodePage = DefaultAnsiCodePage();
    return *gCodePage;
}

void SetAnsiCodePage(const std::string& codePage) {
    // The probe opens and closes a descriptor before the lock is taken; an unknown name throws
    // here and gCodePage keeps its value.
    TIconv probe("UTF-8", codePage);
    std::lock_guard<std::mutex> lock(gCodePageLock);
    gCodePage = codePage;
}

struct TCodePageConverter::TImpl {
    // Both directions open at once, so a code page iconv can read but not write still fails
    // construction.
    explicit TImpl(const std::string& codePage) : toUtf8("UTF-8", codePage), fromUtf8(codePage, "UTF-8") {}
    TIconv toUtf8;
    TIconv fromUtf8;
};

TCodePageConverter::TCodePageConverter(const std::string& codePage)
    : impl_(std::make_unique<TImpl>(codePage)) {}
TCodePageConverter::~TCodePageConverter() = default;

std::string TCodePageConverter::ToUtf8(std::string_view bytes) {
    if (IsAscii(bytes))
        return std::string(bytes);
    // The replacement is U+FFFD in UTF-8, written once per undefined byte because each skip is one
    // byte.
    return Convert(impl_->toUtf8, bytes, "\xEF\xBF\xBD", [](std::string_view) { return size_t{1}; });
}

std::string TCodePageConverter::FromUtf8(std::string_view text) {
    if (IsAscii(text))
        return std::string(text);
    // Example in CP1252: "\xE4\xB8\xAD" is well formed but missing, so it becomes one "?" and all
    // 3 bytes go; "\xE4\x41" fails the continuation check, so one "?" replaces 0xE4 and "A"
    // converts normally.
    return Convert(impl_->fromUtf8, text, "?", [](std::string_view rest) {
        // A well-formed character the code page lacks goes whole; a broken sequence byte by byte.
        const size_t n = Utf8SequenceLength(static_cast<unsigned char>(rest[0]));
        if (n > rest.size())
            return size_t{1};
        for (size_t i = 1; i < n; ++i)
            if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80)
                return size_t{1};
        return n;
    });
}

// Opens both iconv descriptors on every call; TCodePageConverter avoids that for many texts.
std::string AnsiToUtf8(std::string_view bytes, const std::string& codePage) {
    return TCodePageConverter(codePage).ToUtf8(bytes);
}

std::string AnsiToUtf8(std::string_view bytes) {
    return AnsiToUtf8(bytes, AnsiCodePage());
}

std::string Utf8ToAnsi(std::string_view text, const std::string& codePage) {
    return TCodePageConverter(codePage).FromUtf8(text);
}

std::string Utf8ToAnsi(std::string_view text) {
    return Utf8ToAnsi(text, AnsiCodePage());
}

} // namespace clipmint
