#pragma once
// A main window over a temporary program folder holding the shipped language files, with scripted
// dialogs; screenshots go to the build folder.
#include <QDir>
#include <QImage>
#include <filesystem>
#include <memory>

#include "app/core/AppDir.h"
#include "app/main/FrmClipmint.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/QtTestSupport.h"

namespace apptest {

class MainWindowFolder {
  public:
    MainWindowFolder() {
        const std::filesystem::path shipped = std::filesystem::path(clipmint::GetAppDir()) / "Languages";
        std::filesystem::create_directories(dir.path() / "Languages");
        for (const auto& e : std::filesystem::directory_iterator(shipped))
            std::filesystem::copy_file(e.path(), dir.path() / "Languages" / e.path().filename());
    }
    std::string Path() const { return Folder(dir); }
    std::unique_ptr<clipmint::TFrmClipmint> Open(const QString& systemLanguage = "English") {
        clipmint::TMainWindowSetup setup;
        setup.appDir = QString::fromStdString(Path());
        setup.systemLanguage = [systemLanguage] { return systemLanguage; };
        setup.makeEncoder = makeEncoder;
        return std::make_unique<clipmint::TFrmClipmint>(dialogs, setup);
    }

    testsupport::TempDir dir;
    testsupport::ScriptedDialogs dialogs;
    // The media component the window gets; empty: FFmpeg's.
    std::function<std::unique_ptr<clipmint::TFFEncoder>()> makeEncoder;
};

// Writes the window's picture as a PNG into the build folder (beside the test program) and returns it.
inline QImage Screenshot(QWidget& w, const std::string& name) {
    QImage shot = w.grab().toImage();
    shot.save(QString::fromStdString(clipmint::GetAppDir() + name));
    return shot;
}

} // namespace apptest
