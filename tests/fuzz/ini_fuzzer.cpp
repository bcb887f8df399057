// Fuzz target for INI files and language files: parsing, reading every section as relabelling lines
// and the message table, then writing keys and reading the result back. Built as a plain program that
// replays the files (or folders of files) named on its command line; with libFuzzer, define
// CLIPMINT_LIBFUZZER and link -fsanitize=fuzzer.
#include "IniFile.h"
#include "Messages.h"
#include "Relabel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace clipmint;

namespace {
// Accepts every property, each kind by the standard table, and checks nothing but the calls' data.
class AnyWindow : public TRelabelTarget {
public:
    size_t calls = 0;
    std::optional<TPropertyKind> PropertyKind(const std::string&, const std::string& property) override {
        return StandardPropertyKind(property);
    }
    void SetIntegerProperty(const std::string&, const std::string&, int32_t) override { ++calls; }
    void SetTextProperty(const std::string&, const std::string&, const std::string& v) override { calls += v.size(); }
    void SetStringsProperty(const std::string&, const std::string&, const std::vector<std::string>& v) override {
        calls += v.size();
    }
};

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "ini_fuzzer: %s\n", what);
        std::abort();
    }
}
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

#ifndef CLIPMINT_LIBFUZZER
namespace {
void Replay(const std::filesystem::path& file) {
    std::ifstream f(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), {}};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& entry : std::filesystem::directory_iterator(p))
                if (entry.is_regular_file()) Replay(entry.path());
        } else {
            Replay(p);
        }
    }
    return 0;
}
#endif
