// Fuzz target for INI files and language files: parsing, reading every section as relabelling lines
// and the message table, then writing keys and reading the result back; and the main window, on the
// offscreen platform, switched to the language the bytes are, shown and painted.
// Built with ReplayMain.cpp as a plain program that replays files; with libFuzzer, link
// -fsanitize=fuzzer instead.
#include "app/core/AppDir.h"
#include "app/core/Messages.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/CodePage.h"
#include "platform/core/IniFile.h"
#include "platform/core/Relabel.h"
#include "tests/fuzz/FuzzApplication.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using namespace clipmint;
using fuzzcheck::Check;
using fuzzcheck::StartApplication;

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

// Answers every dialog as a user who cancels it would.
class NoDialogs final : public IDialogs {
  public:
    TMsgResult MessageBox(QWidget*, const QString&, const QString&, TMsgIcon, TMsgButtons buttons,
                          TMsgResult) override {
        return buttons == TMsgButtons::YesNo ? TMsgResult::No : TMsgResult::Ok;
    }
    std::optional<QString> OpenFile(QWidget*, const TFileDialogRequest&) override { return {}; }
    std::optional<QString> SaveFile(QWidget*, const TFileDialogRequest&) override { return {}; }
    std::optional<QColor> ChooseColor(QWidget*, const QColor&) override { return {}; }
    bool OpenUrl(const QString&) override { return false; }
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A program folder of this process, removed when it ends: the shipped language files, an index that
// also lists "Fuzz", the language the input is written as, and settings that start in English.
class ProgramFolder {
  public:
    ProgramFolder() : dir_(temp_.path()) {
        std::filesystem::create_directories(dir_ / "Languages");
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(GetAppDir()) / "Languages"))
            std::filesystem::copy_file(e.path(), dir_ / "Languages" / e.path().filename());
        WriteFile(dir_ / "Languages" / "Lug.idx", "English\r\nFuzz\r\n");
        WriteFile(dir_ / "Options.ini", "[LANGUAGE]\r\nDefault=English\r\n");
        SetLanguageFile("");
    }
    // The folder as the program names folders: ending in "/".
    QString AppDir() const { return QString::fromStdString(dir_.string() + "/"); }
    // Makes the bytes the file of the language "Fuzz".
    void SetLanguageFile(const std::string& bytes) const {
        WriteFile(dir_ / "Languages" / "Fuzz.isl", bytes);
    }

  private:
    testsupport::TempDir temp_;
    std::filesystem::path dir_;
};

// The main window, opened once per process on the program folder, in English.
class MainWindow {
  public:
    explicit MainWindow(const ProgramFolder& folder) : folder_(folder) {
        StartApplication();
        TMainWindowSetup setup;
        setup.appDir = folder_.AppDir();
        setup.systemLanguage = [] { return QStringLiteral("English"); };
        window_ = OpenMainWindow<TFrmClipmint>(dialogs_, setup);
        fuzz_ = window_.Window().findChild<TMenuItem*>(QStringLiteral("PM_Fuzz"));
        Check(fuzz_ != nullptr, "the language menu does not offer the language file");
    }
    // The window as a user meets a language: chosen from the language menu (the window relabels
    // itself, fits the captions and lays out its controls), then shown and painted. Opening a window
    // for each input would take most of the time, so the window stays, and what one input set is
    // what the next starts from.
    void Relabel(const std::string& languageFile) {
        folder_.SetLanguageFile(languageFile);
        TMainFormBase& w = window_.Window();
        w.hide();
        fuzz_->trigger();
        w.show();
        Check(!w.grab().isNull(), "the window painted nothing");
        QCoreApplication::processEvents();
    }

  private:
    const ProgramFolder& folder_;
    NoDialogs dialogs_;
    TMainWindowPtr<TFrmClipmint> window_;
    TMenuItem* fuzz_ = nullptr;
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

    // The window reads its language file in the program's ANSI code page.
    SetAnsiCodePage(codePage);
    static const ProgramFolder folder;
    static MainWindow* window = new MainWindow(folder); // kept until the process ends, as the application
    window->Relabel(bytes);
    return 0;
}
