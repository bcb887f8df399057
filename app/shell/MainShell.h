#pragma once
// IMainShell: the shared main window as a program sees it. A program builds its controls with it, reads
// the shared controls, the window's context and the video facts, and asks for the window's services
// (the watermark, the preview, the progress panel and the busy time of a conversion); the window's
// state stays the shell's, changed only through the named operations below.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>

#include "app/core/ClipFrameSource.h"
#include "app/core/Conversion.h"
#include "app/core/SharedSettings.h"
#include "app/preview/FrmPreveiw.h"
#include "app/shell/Skin.h"
#include "app/watermark/WatermarkSetup.h"
#include "platform/imaging/ImageBitmap.h"
#include "platform/media/VideoDecoder.h"
#include "platform/ui/Components.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Editors.h"
#include "platform/ui/UiServices.h"

namespace clipmint {

// The controls the shell builds, for the program's handlers and layout; the shell alone decides which of
// them are enabled.
struct TShellControls {
    TImage* ImageBk = nullptr;
    TImage* ImageBkPic = nullptr;
    TLabel* LabelFormTop = nullptr;
    TAALabel* LabelTitle = nullptr;
    TImage* ImageLanguage = nullptr;
    TAALabel* LabelLanguage = nullptr;
    TLabel* Label1 = nullptr;
    TBitmapButton* BtnSysMinSize = nullptr;
    TBitmapButton* BtnSysClose = nullptr;
    TBitmapButton* BtnOpen = nullptr;
    TBitmapButton* BtnSave = nullptr;
    TBitmapButton* BtnHelp = nullptr;
    TPanel* PanelVideo = nullptr;
    TImage* ImageViewBk = nullptr;
    TPanel* PanelViewBk = nullptr;
    TPanel* PanelPlayBk = nullptr;
    TImage* ImagePlay = nullptr;
    TLabel* LabelPTS = nullptr;
    TTrackBar* TrackBarPlay = nullptr;
    TBitmapButton* BtnPrvKeyFrame = nullptr;
    TBitmapButton* BtnNextFrame = nullptr;
    TBitmapButton* BtnNextKeyFrame = nullptr;
    TPanel* PanelState = nullptr;
    TLabel* LabelWait = nullptr;
    TProgressBar* RzProgressBar1 = nullptr;
    TBitmapButton* BtnCancel = nullptr;
    TPanel* PanelCut = nullptr; // only with a marks panel
    TLabel* LabelLen = nullptr; // only with a marks panel
    TBitmapButton* BtnSetStart = nullptr;
    TBitmapButton* BtnGoToStart = nullptr;
    TLabel* LabelStart = nullptr;
    TLabel* LabelEnd = nullptr;
    TBitmapButton* BtnGoToEnd = nullptr;
    TBitmapButton* BtnSetEnd = nullptr;
    TImage* ImageWM = nullptr;
    TFileDialog* OpenDialogVideo = nullptr;
    TFileDialog* SaveDialog1 = nullptr; // the GIF file to save: extension gif, asks before overwriting
    TImageList* ImageListLanguage = nullptr;
    TPopupMenu* PopupMenuLanguage = nullptr;
};

class IMainShell {
  public:
    // ---- the window and building controls
    // The window: the parent of the controls a program puts on it, the owner of its boxes and dialogs,
    // and the font of the interface language.
    virtual QWidget& Window() = 0;
    virtual const TShellControls& Shell() const = 0;
    // An event handler running fn inside the window's error guard.
    virtual TNotifyEvent Handler(std::function<void()> fn) = 0;
    virtual IDialogs& Dialogs() const = 0;
    virtual TBitmapButton* NewButton(QWidget* parent, const QString& name, QRect geometry,
                                     const QString& caption, TButtonStyle style) = 0;
    virtual TLabel* NewLabel(QWidget* parent, const QString& name, QPoint at, const QString& caption) = 0;
    // The caption of an option field: right-aligned, ending at right, its row running from the top of
    // at to as far below the field's centre; it grows to the left with its text.
    virtual TLabel* NewFieldLabel(QWidget* parent, const QString& name, QPoint at, int right,
                                  const QWidget* field, const QString& caption) = 0;
    // A message box with an OK button.
    virtual void ShowMessageBox(const QString& text, const QString& caption, TMsgIcon icon) = 0;

    // ---- the settings
    // The program folder, ending in a separator.
    virtual QString AppDir() const = 0;
    // The options the window keeps outside the program's controls, as loaded and as to be saved.
    virtual void TakeWindowOptions(const TWindowOptions& options) = 0;
    virtual TWindowOptions WindowOptions() const = 0;

    // ---- the video and the marks
    virtual TVideoDecoder& Decoder() = 0;
    // The open video's picture size and milliseconds a picture (-1 without a video).
    virtual int32_t VideoWidth() const = 0;
    virtual int32_t VideoHeight() const = 0;
    virtual double FrameDurationMs() const = 0;
    // The open video's duration (0 without one).
    virtual TMediaTime Duration() const = 0;
    // The marked clip (unset marks without one) and the video's frame duration.
    virtual TClipInfo Clip() const = 0;
    // Gives the track bar a range of its own (the shell's layout sets the first one) and puts the thumb
    // at position, without moving the picture; the position counts as the last one the user chose.
    virtual void SetTrackRange(int32_t max, int32_t pageSize, int32_t position) = 0;
    // Set while the program's or the shell's code changes controls: change handlers then do nothing.
    virtual bool ChangesSuppressed() const = 0;
    // Runs change under the suppress flag (the previous value comes back after it, also on error).
    virtual void Suppressed(const std::function<void()>& change) = 0;

    // ---- the watermark and the preview
    // The watermark (a 1 x 1 picture when there is none) and its offset in the GIF frame, as a
    // conversion takes it.
    virtual TWatermark Watermark() const = 0;
    virtual bool HasWatermark() const = 0;
    // Loads the kept watermark picture at start-up; one that cannot be read means no watermark.
    virtual void LoadWatermarkPicture(const std::string& path) = 0;
    // After the watermark dialog was confirmed: the thumbnail shows the new picture, or the watermark is
    // cleared when keep says it is none.
    virtual void ShowEditedWatermark(bool keep) = 0;
    // Runs the watermark dialog on the picture shown, the watermark and its position, the setup's
    // dialogs, folder and language set to the window's; true when the user confirmed it.
    virtual bool RunWatermarkDialog(TWatermarkSetup setup, const QString& caption,
                                    const TFrameGeometry& geometry) = 0;
    // Opens the program's preview window beside this window, or renders the open one again, on the
    // picture shown and the watermark; refresh is what its Refresh button does.
    virtual void ShowPreview(TPreviewHolder& preview, const QString& caption, const TPreviewOptions& options,
                             std::function<void()> refresh, const TPreviewProfile& profile) = 0;

    // ---- the busy time of a conversion
    // Runs work as a conversion: Busy set, Cancel cleared, the working controls disabled. Afterwards,
    // whatever happened, the controls come back and Busy is cleared first; then the progress panel is
    // hidden and the picture shown again in a try of their own, so that a failure there (the same
    // shortage of memory once more) cannot leave the window busy for ever. The work's error passes
    // on, else the clean-up's.
    virtual void RunBusy(const std::function<void()>& work) = 0;
    // The window as a conversion's surroundings: its seek with progress and message, its progress
    // panel with the stage texts, its Cancel and the GIF object's progress.
    virtual IConversionHost& ConversionHost() = 0;
    // Shows the progress panel, then does what UpdateProgress does.
    virtual void ShowProgressPanel(bool showCancel, const QString& text, int64_t total, int64_t done) = 0;
    // total > 0: a new total (position 0); done >= 0: the position, else one step on; Cancel shown
    // exactly when showCancel; then pending window messages run.
    virtual void UpdateProgress(bool showCancel, const QString& text, int64_t total, int64_t done) = 0;

  protected:
    ~IMainShell() = default;
};

// The size and offset fields both programs have: every change runs change.
inline void BindSizeFields(TSpinEdit* scale, TSpinEdit* width, TSpinEdit* height, TSpinEdit* x, TSpinEdit* y,
                           const TNotifyEvent& change) {
    for (TSpinEdit* s : {scale, width, height, x, y})
        s->OnChange = change;
}

} // namespace clipmint
