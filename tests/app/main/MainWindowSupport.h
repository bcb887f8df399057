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
#include "tests/support/WindowTestSupport.h"

namespace clipmint {

// The tests' view of the main window: its controls, state and handlers, which the window keeps to itself.
class TFrmClipmintTestAccess : public TFrmClipmint {
  public:
    TFrmClipmintTestAccess(IDialogs& dialogs, const TMainWindowSetup& setup, TMainWindowKey key)
        : TFrmClipmint(dialogs, setup, key) {}
    // A control by its object name (and type), as the language files address it.
    template <class T> T* Ctl(const char* name) const { return testsupport::Ctl<T>(*this, name); }

    using TFrmClipmint::HelpPageAddress;
    using TFrmClipmint::HomePageAddress;
    using TFrmClipmint::Messages;
    using TFrmClipmint::MsgText;
    using TFrmClipmint::Preview;
    using TFrmClipmint::SaveWarnings;
    using TFrmClipmint::SetBusy;
    using TMainFormBase::AppDir;
    using TMainFormBase::ApplyLanguage;
    using TMainFormBase::AppVersion;
    using TMainFormBase::BtnNextFrameClick;
    using TMainFormBase::BtnNextKeyFrameClick;
    using TMainFormBase::BtnOpenClick;
    using TMainFormBase::BtnPrvKeyFrameClick;
    using TMainFormBase::BtnSetEndClick;
    using TMainFormBase::BtnSetStartClick;
    using TMainFormBase::CurrentLanguage;
    using TMainFormBase::Decoder;
    using TMainFormBase::FFEncoder;
    using TMainFormBase::FindLanguageMenuItem;
    using TMainFormBase::FrameBitmap;
    using TMainFormBase::HasWatermark;
    using TMainFormBase::HideProgressPanel;
    using TMainFormBase::IsClipMarked;
    using TMainFormBase::LabelLanguageClick;
    using TMainFormBase::LabelTitleClick;
    using TMainFormBase::LanguageNames;
    using TMainFormBase::SeekTo;
    using TMainFormBase::ShadowWindow;
    using TMainFormBase::ShowProgressPanel;
    using TMainFormBase::State;
    using TMainFormBase::UpdateProgress;
    using TMainFormBase::WatermarkBitmap;
};

} // namespace clipmint

namespace apptest {

class MainWindowFolder {
  public:
    MainWindowFolder() { CopyLanguages(clipmint::GetAppDir(), dir.path()); }
    std::string Path() const { return Folder(dir); }
    clipmint::TMainWindowPtr<clipmint::TFrmClipmintTestAccess>
    Open(const QString& systemLanguage = "English") {
        clipmint::TMainWindowSetup setup;
        setup.appDir = QString::fromStdString(Path());
        setup.systemLanguage = [systemLanguage] { return systemLanguage; };
        setup.makeEncoder = makeEncoder;
        return clipmint::OpenMainWindow<clipmint::TFrmClipmintTestAccess>(dialogs, setup);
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
