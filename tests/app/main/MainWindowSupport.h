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
#include "tests/app/shell/ShellTestAccess.h"
#include "tests/support/QtTestSupport.h"
#include "tests/support/WindowTestSupport.h"

namespace clipmint {

// The tests' view of the main window: the program's controls, state and handlers, which it keeps to
// itself, and the shell window's it stands on.
class TFrmClipmintTestAccess : public TFrmClipmint {
    using A = TMainFormBaseTestAccess;

  public:
    TFrmClipmintTestAccess(IMainShell& shell, TMainWindowKey key)
        : TFrmClipmint(shell, key), AppDir(A::AppDir(Window())), AppVersion(A::AppVersion(Window())),
          CurrentLanguage(A::CurrentLanguage(Window())), FFEncoder(A::FFEncoder(Window())),
          FrameBitmap(A::FrameBitmap(Window())), LanguageNames(A::LanguageNames(Window())),
          ShadowWindow(A::ShadowWindow(Window())), State(A::State(Window())),
          WatermarkBitmap(A::WatermarkBitmap(Window())) {}
    // The shell window.
    TMainFormBase& Window() const { return static_cast<TMainFormBase&>(shell_); }
    // A control by its object name (and type), as the language files address it.
    template <class T> T* Ctl(const char* name) const { return testsupport::Ctl<T>(Window(), name); }

    using TFrmClipmint::MaxWHAsk;
    using TFrmClipmint::Messages;
    using TFrmClipmint::MsgText;
    using TFrmClipmint::Preview;
    using TFrmClipmint::SaveWarnings;

    // The shell's state and handlers.
    QString& AppDir;
    QString& AppVersion;
    QString& CurrentLanguage;
    std::unique_ptr<TFFEncoder>& FFEncoder;
    TFrameBitmap& FrameBitmap;
    QStringList& LanguageNames;
    std::unique_ptr<TFormShadow>& ShadowWindow;
    TMainWindowState& State;
    TImageBitmap& WatermarkBitmap;
    QString HelpPageAddress() const { return Window().HelpPageAddress(); }
    QString HomePageAddress() const { return Window().HomePageAddress(); }
    void ApplyLanguage(const QString& name) { Window().ApplyLanguage(name); }
    void BtnNextFrameClick() { Window().BtnNextFrameClick(); }
    void BtnNextKeyFrameClick() { Window().BtnNextKeyFrameClick(); }
    void BtnOpenClick() { Window().BtnOpenClick(); }
    void BtnPrvKeyFrameClick() { Window().BtnPrvKeyFrameClick(); }
    void BtnSetEndClick() { Window().BtnSetEndClick(); }
    void BtnSetStartClick() { Window().BtnSetStartClick(); }
    TVideoDecoder& Decoder() { return shell_.Decoder(); }
    TMenuItem* FindLanguageMenuItem(const QString& name) const { return Window().FindLanguageMenuItem(name); }
    bool HasWatermark() const { return shell_.HasWatermark(); }
    void HideProgressPanel() { A::HideProgressPanel(Window()); }
    bool IsClipMarked() const { return A::IsClipMarked(Window()); }
    void LabelLanguageClick() { Window().LabelLanguageClick(); }
    void LabelTitleClick() { Window().LabelTitleClick(); }
    bool SeekTo(bool accurate, bool showMessage, int64_t target, bool showProgress) {
        return A::SeekTo(Window(), accurate, showMessage, target, showProgress);
    }
    void ShowProgressPanel(bool showCancel, const QString& text, int64_t total, int64_t done) {
        shell_.ShowProgressPanel(showCancel, text, total, done);
    }
    void SetBusy(bool busy) { A::SetBusy(Window(), busy); }
    void UpdateProgress(bool showCancel, const QString& text, int64_t total, int64_t done) {
        shell_.UpdateProgress(showCancel, text, total, done);
    }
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
