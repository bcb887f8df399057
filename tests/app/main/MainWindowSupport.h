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

// The tests' view of the main window: the program's controls, state and handlers, which it keeps to
// itself, and the shell window's it stands on.
class TFrmClipmintTestAccess : public TFrmClipmint {
  public:
    TFrmClipmintTestAccess(TMainFormBase& form, TMainWindowKey key)
        : TFrmClipmint(form, key), AppDir(form.AppDir), AppVersion(form.AppVersion),
          CurrentLanguage(form.CurrentLanguage), FFEncoder(form.FFEncoder), FrameBitmap(form.FrameBitmap),
          LanguageNames(form.LanguageNames), ShadowWindow(form.ShadowWindow), State(form.State),
          WatermarkBitmap(form.WatermarkBitmap) {}
    // The shell window.
    TMainFormBase& Window() const { return form_; }
    // A control by its object name (and type), as the language files address it.
    template <class T> T* Ctl(const char* name) const { return testsupport::Ctl<T>(form_, name); }

    using TFrmClipmint::Messages;
    using TFrmClipmint::MsgText;
    using TFrmClipmint::Preview;
    using TFrmClipmint::SaveWarnings;
    using TFrmClipmint::SetBusy;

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
    QString HelpPageAddress() const { return form_.HelpPageAddress(); }
    QString HomePageAddress() const { return form_.HomePageAddress(); }
    void ApplyLanguage(const QString& name) { form_.ApplyLanguage(name); }
    void BtnNextFrameClick() { form_.BtnNextFrameClick(); }
    void BtnNextKeyFrameClick() { form_.BtnNextKeyFrameClick(); }
    void BtnOpenClick() { form_.BtnOpenClick(); }
    void BtnPrvKeyFrameClick() { form_.BtnPrvKeyFrameClick(); }
    void BtnSetEndClick() { form_.BtnSetEndClick(); }
    void BtnSetStartClick() { form_.BtnSetStartClick(); }
    TVideoDecoder& Decoder() { return form_.Decoder(); }
    TMenuItem* FindLanguageMenuItem(const QString& name) const { return form_.FindLanguageMenuItem(name); }
    bool HasWatermark() const { return form_.HasWatermark(); }
    void HideProgressPanel() { form_.HideProgressPanel(); }
    bool IsClipMarked() const { return form_.IsClipMarked(); }
    void LabelLanguageClick() { form_.LabelLanguageClick(); }
    void LabelTitleClick() { form_.LabelTitleClick(); }
    bool SeekTo(bool accurate, bool showMessage, int64_t target, bool showProgress) {
        return form_.SeekTo(accurate, showMessage, target, showProgress);
    }
    void ShowProgressPanel(bool showCancel, const QString& text, int64_t total, int64_t done) {
        form_.ShowProgressPanel(showCancel, text, total, done);
    }
    void UpdateProgress(bool showCancel, const QString& text, int64_t total, int64_t done) {
        form_.UpdateProgress(showCancel, text, total, done);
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
