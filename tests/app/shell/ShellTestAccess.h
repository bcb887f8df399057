#pragma once
// The tests' view of the shared main window's state and services, which the window keeps from the code
// of its program.
#include "app/shell/MainFormBase.h"

namespace clipmint {

class TMainFormBaseTestAccess {
  public:
    static TMainWindowState& State(TMainFormBase& f) { return f.State; }
    static QString& AppDir(TMainFormBase& f) { return f.appDir_; }
    static QString& AppVersion(TMainFormBase& f) { return f.AppVersion; }
    static QString& CurrentLanguage(TMainFormBase& f) { return f.CurrentLanguage; }
    static std::unique_ptr<TFFEncoder>& FFEncoder(TMainFormBase& f) { return f.FFEncoder; }
    static TFrameBitmap& FrameBitmap(TMainFormBase& f) { return f.FrameBitmap; }
    static QStringList& LanguageNames(TMainFormBase& f) { return f.LanguageNames; }
    static std::unique_ptr<TFormShadow>& ShadowWindow(TMainFormBase& f) { return f.ShadowWindow; }
    static TImageBitmap& WatermarkBitmap(TMainFormBase& f) { return f.WatermarkBitmap; }
    // The window as its program sees it.
    static IMainShell& Services(TMainFormBase& f) { return f; }
    static bool SeekTo(TMainFormBase& f, bool accurate, bool showMessage, int64_t target, bool showProgress) {
        return f.SeekTo(accurate, showMessage, target, showProgress);
    }
    static void HideProgressPanel(TMainFormBase& f) { f.HideProgressPanel(); }
    static bool IsClipMarked(const TMainFormBase& f) { return f.IsClipMarked(); }
    // The controls as a conversion's busy time leaves them (busy), or as it gives them back.
    static void SetBusy(TMainFormBase& f, bool busy) {
        f.State.Busy = busy;
        f.program_->SetWorkingControlsEnabled(!busy);
        f.EnableSharedControls();
    }
};

} // namespace clipmint
