// Fuzz target for INI files and language files: parsing, reading every section as relabelling lines
// and the message table, then writing keys and reading the result back.
// Built with ReplayMain.cpp as a plain program that replays files; with libFuzzer, link
// -fsanitize=fuzzer instead.
#include "app/core/Messages.h"
#include "platform/core/IniFile.h"
#include "platform/core/Relabel.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

using namespace clipmint;
using fuzzcheck::Check;

namespace {
// Accepts every property, each kind by the standard table, and checks nothing but the calls' data.
class AnyWindow : public TRelabelTarget {
  public:
    size_t calls = 0;
    TPropertyKind PropertyKind(const std::string&, const std::string& property) override {
        return StandardPropertyKind(property);
    }
    void SetIntegerProperty(const std::string&, const std::string&, int32_t) override { ++calls; }
    void SetTextProperty(const std::string&, const std::string&, const std::string& v) override {
        calls += v.size();
    }
    void SetStringsProperty(const std::string&, const std::string&,
                            const std::vector<std::string>& v) override {
        calls += v.size();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the code page, so that single- and double-byte pages both get exercised.
    const char* const pages[] = {"CP1252", "CP936", "CP932", "CP949", "CP1251"};
    const std::string codePage = pages[size ? data[0] % 5 : 0];
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        TIniFile ini("", codePage);
        ini.SetBytes(bytes);
        AnyWindow window;
        for (const std::string& section : ini.ReadSections()) {
            LoadFormLanguage(window, section, ini);
            for (const std::string& key : ini.ReadSection(section)) {
                ini.ReadInteger(section, key, 0);
                Check(ini.ValueExists(section, key), "a listed key does not exist");
            }
        }
        TMessages messages;
        LoadMessages(ini, messages);

        const std::string before = ini.Bytes();
        Check(before == bytes, "unchanged contents are not written back byte for byte");
        ini.WriteString("GIF", "Scale", "20");
        ini.WriteInteger("Messages", "MS_Info", -7);
        ini.WriteString("LANGUAGE", "Default", "English");
        TIniFile again("", codePage);
        again.SetBytes(ini.Bytes());
        Check(again.ReadString("GIF", "Scale", "") == "20", "a written value does not read back");
        Check(again.ReadInteger("Messages", "MS_Info", 0) == -7, "a written number does not read back");
        Check(again.ReadString("language", "default", "") == "English", "a written key does not read back");
    } catch (const std::exception&) {
        // Refusals (limits, invalid names) are fine; crashes and hangs are not.
    }
    return 0;
}
