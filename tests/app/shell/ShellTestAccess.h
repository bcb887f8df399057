/*
 * Gives tests a live view of a TMainFormBase's state and a pass-through to its services. The
 * constructor binds each public reference to the matching member of the given window, so reads and
 * writes through them change the window itself, and the view must not outlive it. Each method
 * forwards straight to the window with its arguments unchanged.
 */
#pragma once
// The tests' view of the shared main window's state and services, which the window keeps from the code
// of its program.
#include "app/shell/MainFormBase.h"

namespace clipmint {

class TMainFormBaseTestAccess {
  public:
    // The references bind once here and cannot be rebound; f_ is declared last, so it is also
    // initialised last.
    explicit TMainFormBaseTestAccess(TMainFormBase& f)
        : State(f.State), AppDir(f.appDir_), AppVersion(f.AppVersion), CurrentLanguage(f.CurrentLanguage),
          FFEncoder(f.FFEncoder), FrameBitmap(f.FrameBitmap), LanguageNames(f.LanguageNames),
          ShadowWindow(f.ShadowWindow), WatermarkBitmap(f.WatermarkBitmap), f_(f) {}

    TMainWindowState& State;
    QString& AppDir;
    QString& AppVersion;
    QString& CurrentLanguage;
    // A reference to the owning pointer itself, so a test can reset or replace the window's
    // encoder.
    std::unique_ptr<TFFEncoder>& FFEncoder;
    TFrameBitmap& FrameBitmap;
    QStringList& LanguageNames;
    std::unique_ptr<TFormShadow>& ShadowWindow;
    TImageBitmap& WatermarkBitmap;

    // The window as its program sees it.
    IMainShell& Services() const { return f_; }
    TVideoDecoder& Decoder() const { return f_.Decoder(); }
    bool HasWatermark() const { return f_.HasWatermark(); }
    bool IsClipMarked() const { return f_.IsClipMarked(); }
    // Passes the four arguments in order to the window's SeekTo and returns its result.
    bool SeekTo(bool accurate, bool showMessage, int64_t target, bool showProgress) const {
        return f_.SeekTo(accurate, showMessage, target, showProgress);
    }
    void ShowProgressPanel(bool showCancel, const QString& text, int64_t total, int64_t done) const {
        f_.ShowProgressPanel(showCancel, text, total, done);
    }
    void UpdateProgress(bool showCancel, const QString& text, int64_t total, int64_t done) const {
        f_.UpdateProgress(showCancel, text, total, done);
    }
    void HideProgressPanel() const { f_.HideProgressPanel(); }

  private:
    // The same window the public references point into.
    TMainFormBase& f_;
};

} // namespace clipmint
