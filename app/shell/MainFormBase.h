#pragma once
// TMainFormBase: the skinned borderless main window both programs share. It owns the window's state,
// the media component, the title strip (skin, title, language switch, minimise and close), the drop
// shadow, the video panel with its navigation, the clip marks, the progress panel, the watermark
// thumbnail, the language menu and the settings plumbing. A program's window derives from it, lays
// out its own controls and fills in the hooks below for what differs (layout, options, messages,
// settings keys, video information, opening a video, saving).
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/core/FrameBuilder.h"
#include "app/core/MainWindowState.h"
#include "app/shell/FormShadow.h"
#include "app/shell/Skin.h"
#include "platform/core/FrameBitmap.h"
#include "platform/imaging/ImageBitmap.h"
#include "platform/media/FFEncoder.h"
#include "platform/ui/Components.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Editors.h"
#include "platform/ui/Form.h"

namespace clipmint {

// Where the program keeps its files, and the desktop services the window calls on.
struct TMainWindowSetup {
    QString appDir; // the program folder, ending in a separator
    // The English name of the system's language; empty: the one of the locale.
    std::function<QString()> systemLanguage;
    // The media component with its decoder; empty: FFmpeg's (tests put scripted decoders in).
    std::function<std::unique_ptr<TFFEncoder>()> makeEncoder;
};

// The texts the shared parts show; each program takes them from its own message table.
enum class TShellText {
    Info,
    Error,
    NotAvailable,
    Locating,
    SeekFailed,
    LibraryFailed,
    CancelQuestion,
    HelpFailed
};

class TMainFormBase : public TForm {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 479;
    static constexpr int kClientHeight = 632;

    ~TMainFormBase() override;

    // The window region set by PaintSkin.
    QRegion WindowRegion() const { return mask(); }
    // Whether a close request was refused because a conversion is running (for tests).
    int RefusedCloseCount() const { return refusedCloses_; }

  protected:
    TMainFormBase(IDialogs& dialogs, const TMainWindowSetup& setup);
    // Builds the controls, binds the events and runs the start-up; the derived window's constructor
    // calls it once (the hooks need the derived window in place).
    void Create();
    // The shut-down: the derived window's destructor calls it (the hooks need the derived window).
    // Closing the window runs its first half and saves the settings, inside the error guard, while
    // the window still stands; a window destroyed without being closed still lets go of the shadow
    // and saves them, with nowhere to report a failure.
    void Shutdown();

    // ---- hooks of the program's window
    // Creates the controls below the title strip (the command row, the video panel, marks, options).
    virtual void CreateLayout() = 0;
    // Binds the handlers of the program's own controls.
    virtual void BindWindowEvents() {}
    // The end of the start-up, after the skin is painted.
    virtual void FinishCreate() {}
    virtual QString ShellText(TShellText text) const = 0;
    virtual void LoadOptions() = 0;
    // Writes the settings and the watermark picture; raises what could not be written.
    virtual void SaveOptions() = 0;
    virtual void LoadMessages(const QString& fileName) = 0;
    // Before and after the language file relabels the window (fonts, the layout that follows texts).
    virtual void BeforeRelabel() {}
    virtual void AfterRelabel(const QString& language) {}
    virtual void LayoutSeparators() = 0;
    virtual void ShowVideoInfo(bool clear) = 0;
    // Loads the file, or refuses it; the file's kind (app/core/VideoFile.h).
    virtual int32_t OpenVideo(const QString& fileName) = 0;
    // The controls' state for an open video, or for none.
    virtual void SetVideoLoaded(bool loaded) = 0;
    virtual void ShowCurrentFrame();
    // The time label's text for the time shown: Clipmint's gives the time and the duration.
    virtual QString TimeLabelText() const;
    virtual void TrackBarPlayChange();
    // The media time a track-bar position stands for.
    virtual TMediaTime TrackTarget(int32_t position) const;
    // The end of every move the track bar asked for, also after an error: Clipmint's thumb snaps to
    // the picture shown; the move is remembered as the last one and TrackBarSync cleared.
    virtual void EndTrackMove(int32_t position);
    virtual void BtnSetStartClick();
    virtual void BtnSetEndClick();
    // Shows the clip's length where the window has a place for it (none without marks).
    virtual void ShowClipLength() {}
    virtual void ClosePreview() {}
    virtual QString HelpPageAddress() const = 0;
    virtual QString HomePageAddress() const = 0;

    // ---- life cycle and window chrome
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void PaintSkin();
    void DrawLanguageFlag(int imageIndex);
    void BtnSysMinSizeClick();
    void BtnSysCloseClick();
    void LabelFormTopMouseDown(Qt::MouseButton button, QPoint globalPos);
    void BtnHelpClick();
    void LabelTitleClick();
    void LabelLanguageClick();
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // ---- building controls
    TBitmapButton* NewButton(QWidget* parent, const QString& name, QRect geometry, const QString& caption,
                             TButtonStyle style);
    TLabel* NewLabel(QWidget* parent, const QString& name, QPoint at, const QString& caption);
    // The caption of an option field: right-aligned, ending at right, its row running from the top of
    // at to as far below the field's centre; it grows to the left with its text.
    TLabel* NewFieldLabel(QWidget* parent, const QString& name, QPoint at, int right, const QWidget* field,
                          const QString& caption);
    // The command row: Open and Save as GIF at the left, Help at the given place.
    void CreateCommandRow(QRect helpGeometry);
    // The save dialog of a GIF file: extension gif, asks before overwriting.
    TFileDialog* NewGifSaveDialog();
    // The three step buttons (previous key frame, next frame, next key frame), 100 x 26 at the given
    // lefts on the row at top, disabled.
    void CreateStepButtons(QWidget* parent, int top, int prevKeyLeft, int nextLeft, int nextKeyLeft);
    // The progress panel (PanelState with LabelWait, RzProgressBar1 and BtnCancel) at the given place,
    // hidden.
    void CreateProgressPanel(QWidget* parent, QPoint at);

    // ---- languages
    void BuildLanguageMenu();
    TMenuItem* FindLanguageMenuItem(const QString& name) const;
    void LanguageMenuClick(TMenuItem* item);
    void ApplyLanguage(const QString& name);
    // The language file of a language: the .isl file found for it, or the name it would have.
    QString LanguageFile(const QString& name) const;

    // ---- the watermark
    bool HasWatermark() const { return IsWatermarkPicture(&WatermarkBitmap); }
    // Empties the thumbnail view: a 1 x 1 picture of its background colour, which counts as none.
    void ClearWatermark();
    // Shows WatermarkBitmap in the thumbnail view after it was changed.
    void RefreshWatermarkView();
    // Loads the kept watermark picture at start-up; one that cannot be read means no watermark.
    void LoadWatermarkPicture(const std::string& path);

    // ---- opening and closing a video
    void BtnOpenClick();
    // Closes the open video, opens the file in the decoder and sorts it out.
    int32_t ProbeFile(const QString& fileName);
    void CloseVideo();
    void CloseMediaFile();
    TVideoDecoder& Decoder() { return FFEncoder->Decoder(); }
    // A message box with an OK button.
    void ShowMessageBox(const QString& text, const QString& caption, TMsgIcon icon);

    // ---- navigation and seeking
    // Accurate: the first picture at or after target, optionally with the seek message on failure
    // and the progress panel's bar moving; fast: a key frame near target.
    bool SeekTo(bool accurate, bool showMessage, int64_t target, bool showProgress);
    void DrawFrameFitted(const TFrameBitmap& bitmap);
    void StepNextFrame();
    void StepNextKeyFrame();
    void StepPrevKeyFrame();
    void FocusTrackBar();
    void SyncTrackBar(int64_t time);
    void BtnPrvKeyFrameClick();
    void BtnNextFrameClick();
    void BtnNextKeyFrameClick();
    void TrackBarPlayKeyDown(int key, Qt::KeyboardModifiers shift, bool& consumed);
    // Moves the decoder for the track bar: one position on from lastPosition decodes the next picture,
    // one back goes back a picture; any other move seeks fast to target while the thumb is dragged
    // and accurately otherwise. The picture found is shown.
    void MoveToTrackPosition(int32_t position, int32_t lastPosition, TMediaTime target);
    // The thumb was let go: after a fast seek while dragging, the picture at the position it came to
    // rest at is found accurately and shown.
    void TrackBarPlayRelease();
    // Runs a move the track bar asked for with TrackBarSync set, then EndTrackMove, also on error.
    void RunTrackMove(int32_t position, const std::function<void()>& move);
    void PanelPlayBkClick();

    // ---- clip marks
    bool IsClipMarked() const { return State.IsClipMarked(); }
    void UpdateGoToButtons();
    // The labels and track-bar selection of the marks that changed, the go-to buttons and the length.
    void ShowClipMarks(bool start, bool end);
    // Seeks accurately to a mark and shows the picture found there.
    void GoToMark(int64_t mark);
    void BtnGoToStartClick();
    void BtnGoToEndClick();

    // ---- the busy time of a conversion
    // Runs work as a conversion: Busy set, Cancel cleared, the working controls disabled. Afterwards,
    // whatever happened, the controls come back and Busy is cleared first; then the progress panel is
    // hidden and the picture shown again in a try of their own, so that a failure there (the same
    // shortage of memory once more) cannot leave the window busy for ever. The work's error passes
    // on, else the clean-up's.
    void RunBusy(const std::function<void()>& work);
    // Disables (or enables again) the controls a conversion must keep the user from.
    virtual void SetWorkingControlsEnabled(bool enabled) = 0;

    // ---- the progress panel
    // Shows the progress panel, then does what UpdateProgress does.
    void ShowProgressPanel(bool showCancel, const QString& text, int64_t total, int64_t done);
    // total > 0: a new total (position 0); done >= 0: the position, else one step on; Cancel shown
    // exactly when showCancel; then pending window messages run.
    void UpdateProgress(bool showCancel, const QString& text, int64_t total, int64_t done);
    // Hides the progress panel and lets pending window messages run.
    void HideProgressPanel();
    // The GIF image object's progress while optimising and saving: only the bar moves.
    void GifProgress(TProgressStage stage, int percentDone);
    void BtnCancelClick();

    // ---- state
    TMainWindowState State;
    std::unique_ptr<TFormShadow> ShadowWindow;
    std::unique_ptr<TFFEncoder> FFEncoder; // the media component, owner of the decoder
    TFrameBitmap FrameBitmap;              // the last decoded frame, 32-bit B,G,R,A of the video size
    // The watermark shown by ImageWM; there is one when it is wider and taller than 2 pixels.
    TImageBitmap WatermarkBitmap;
    QString AppDir;
    QString CurrentLanguage;
    QString AppVersion;
    QStringList LanguageNames;

    // ---- controls the shared parts use; the program's CreateLayout creates those below the title strip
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
    TLabel* LabelVideoSize = nullptr;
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
    TBitmapButton* BtnSetStart = nullptr;
    TBitmapButton* BtnGoToStart = nullptr;
    TLabel* LabelStart = nullptr;
    TLabel* LabelEnd = nullptr;
    TBitmapButton* BtnGoToEnd = nullptr;
    TBitmapButton* BtnSetEnd = nullptr;
    TPanel* PanelGif = nullptr;
    TImage* ImageWM = nullptr;
    TFileDialog* OpenDialogVideo = nullptr;
    TImageList* ImageListLanguage = nullptr;
    TPopupMenu* PopupMenuLanguage = nullptr;

  private:
    // SaveOptions, once a run; a failure is shown when report, else dropped.
    void SaveSettings(bool report);
    void CreateTitleStrip();
    void CreateComponents();
    void BindEvents();

    std::function<QString()> systemLanguage_;
    bool centred_ = false;
    bool closed_ = false;
    bool destroyed_ = false;
    bool settingsSaved_ = false;
    int refusedCloses_ = 0;
    QPoint dragOffset_;
    bool manualDrag_ = false;
    // Set (the position asked for) while a drag of the thumb shows a key frame near it (fast seek), so
    // letting go seeks exactly; -1 when the picture shown is the one asked for.
    int32_t restPosition_ = -1;
};

} // namespace clipmint
