#pragma once
// TMainFormBase: the skinned borderless main window both programs share. It owns the window's state,
// the media component and every control both windows have: the title strip (skin, title, language
// switch, minimise and close), the drop shadow, the command row, the video panel with its navigation,
// the clip marks, the progress panel, the watermark thumbnail and the language menu, built from the
// program's TShellLayout; and the plumbing of settings, languages, opening, seeking, saving and the busy
// time, and which of the shared controls are enabled. It holds the program (IMainProgram), which
// supplies what differs: its own controls and handlers, texts, settings, fonts, video facts and saving;
// the program reaches the shell only through IMainShell. OpenMainWindow makes every main window with its
// program.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/core/Conversion.h"
#include "app/core/FrameBuilder.h"
#include "app/core/MainWindowState.h"
#include "app/preview/FrmPreveiw.h"
#include "app/shell/FormShadow.h"
#include "app/shell/MainProgram.h"
#include "app/shell/MainShell.h"
#include "app/shell/Skin.h"
#include "app/watermark/WatermarkSetup.h"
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

// The shell's text from a program's message table, read by the names both tables use; a table without a
// fourth stage text shows the third while saving, and one without a length text has no clip length.
template <class TMessageTable> QString ShellTextOf(const TMessageTable& m, TShellText text) {
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    switch (text) {
    case TShellText::Info:
        return q(m.MS_Info);
    case TShellText::Error:
        return q(m.MS_Error);
    case TShellText::NotAvailable:
        return q(m.MS_NAStr);
    case TShellText::Locating:
        return q(m.MS_Process1);
    case TShellText::Processing:
        return q(m.MS_Process2);
    case TShellText::Compressing:
        return q(m.MS_Process3);
    case TShellText::Saving:
        if constexpr (requires { m.MS_Process4; })
            return q(m.MS_Process4);
        else
            return q(m.MS_Process3);
    case TShellText::SeekFailed:
        return q(m.MS_InfoSeek);
    case TShellText::LibraryFailed:
        return q(m.MS_ErrorLib);
    case TShellText::CancelQuestion:
        return q(m.MS_InfoCancel);
    case TShellText::HelpFailed:
        return q(m.MS_InfoHelp);
    case TShellText::OpenFileFirst:
        return q(m.MS_InfoOpenFile);
    case TShellText::SetClipFirst:
        return q(m.MS_InfoSetClip);
    case TShellText::ClipLength:
        if constexpr (requires { m.MS_Len; })
            return q(m.MS_Len);
        else
            return {};
    }
    return {};
}

// Where a program puts the controls both windows have, and how the shared parts behave in it. The
// shell builds the controls from it (each in the left-to-right order the user tabs through).
struct TShellLayout {
    QRect helpButton; // the command row: Open and Save as GIF stand at its left, Help here
    // Without: the Open, Save and Help buttons keep their look while a conversion disables them.
    bool commandRowDims = true;
    bool languageSwitch = true; // the flag and the "Change Language" caption in the title strip

    // The framed video panel and what it holds.
    QRect videoPanel;
    QRect openPicture;   // the picture to click for opening a video, seen while none is shown
    QRect view;          // where the picture is shown, fitted
    QColor viewColor;    // around the fitted picture
    QRect timeLabel;     // an empty size: a label that grows with its text
    QString timeCaption; // the design text of the time label
    QRect trackBar;
    int32_t trackMax = 0;
    int stepTop = 0; // the previous-key, next and next-key buttons, 100 x 26 each, at these lefts
    int stepLefts[3] = {};
    QPoint progressPanel;
    // While a conversion runs, the video panel's controls, the marks and the command row are disabled
    // (else they stay as they are, their handlers refusing while busy).
    bool busyDisablesControls = false;

    // The clip marks: with a panel rectangle they stand in a framed panel of their own (PanelCut), with
    // the clip's length above the marks' times; else on the window.
    QRect marksPanel;
    QRect clipLength;
    QRect setStart, goToStart, startLabel, endLabel, goToEnd, setEnd;

    // The watermark thumbnail (ImageWM): its place in the control of that object name, which the
    // program's CreateOwnControls makes (empty: on the window), and the colour of its frame (none when
    // invalid).
    QString watermarkViewParent;
    QRect watermarkView;
    QColor watermarkViewFrame;

    // The track bar: exact positions (truncated 64-bit arithmetic) and a thumb that snaps to the picture
    // shown, or positions rounded halves to even and a thumb that stays where the user put it.
    bool roundedTrack = false;
    // The time label shows the duration after the time.
    bool timeWithDuration = true;

    // The help and home pages, each with its address for the "Chinese" interface.
    QString helpPage, helpPageChinese, homePage, homePageChinese;
};

template <class P> class TMainWindowPtr;

// Only OpenMainWindow constructs a main window and its program, so that none misses its start-up or
// its shut-down.
class TMainWindowKey {
    TMainWindowKey() = default;
    template <class P>
    friend TMainWindowPtr<P> OpenMainWindow(IDialogs& dialogs, const TMainWindowSetup& setup);
};

class TMainFormBase final : public TForm, public IMainShell {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 479;
    static constexpr int kClientHeight = 632;

    TMainFormBase(IDialogs& dialogs, const TMainWindowSetup& setup, TShellLayout layout, TMainWindowKey key);
    ~TMainFormBase() override;

    // The window region set by PaintSkin.
    QRegion WindowRegion() const { return mask(); }
    // Whether a close request was refused because a conversion is running (for tests).
    int RefusedCloseCount() const { return refusedCloses_; }
    // Centres the window on its screen before its first show: placed while it is being shown, it
    // stands where it should but Qt keeps a stale position under some window managers, and every
    // pop-up and message box then opens off by the difference for the whole run.
    void setVisible(bool visible) override;
    // Whether the track bar's thumb is waiting to settle, its exact picture still to come (for tests).
    bool TrackBarSettling() const { return trackSettle_.isActive(); }
    // An event handler running fn inside the window's error guard, and the window's dialogs.
    TNotifyEvent Handler(std::function<void()> fn) override { return TForm::Handler(std::move(fn)); }
    IDialogs& Dialogs() const override { return TForm::Dialogs(); }

    // ---- the shared handlers the tests run directly (the shell's controls run them)
    void ApplyLanguage(const QString& name);
    void LabelTitleClick();
    void LabelLanguageClick();
    QString HelpPageAddress() const;
    QString HomePageAddress() const;
    TMenuItem* FindLanguageMenuItem(const QString& name) const;
    void BtnOpenClick();
    void BtnPrvKeyFrameClick();
    void BtnNextFrameClick();
    void BtnNextKeyFrameClick();
    void BtnSetStartClick();
    void BtnSetEndClick();

  private:
    template <class P> friend class TMainWindowPtr;
    template <class P>
    friend TMainWindowPtr<P> OpenMainWindow(IDialogs& dialogs, const TMainWindowSetup& setup);
    friend class TMainFormBaseTestAccess; // the tests' view of the state and the shell's services

    // ---- IMainShell: what the program reaches
    QWidget& Window() override { return *this; }
    const TShellControls& Shell() const override { return ui_; }
    TBitmapButton* NewButton(QWidget* parent, const QString& name, QRect geometry, const QString& caption,
                             TButtonStyle style) override;
    TLabel* NewLabel(QWidget* parent, const QString& name, QPoint at, const QString& caption) override;
    TLabel* NewFieldLabel(QWidget* parent, const QString& name, QPoint at, int right, const QWidget* field,
                          const QString& caption) override;
    void ShowMessageBox(const QString& text, const QString& caption, TMsgIcon icon) override;
    QString AppDir() const override { return appDir_; }
    void TakeWindowOptions(const TWindowOptions& options) override;
    TWindowOptions WindowOptions() const override;
    TVideoDecoder& Decoder() override { return FFEncoder->Decoder(); }
    int32_t VideoWidth() const override { return State.VideoWidth; }
    int32_t VideoHeight() const override { return State.VideoHeight; }
    double FrameDurationMs() const override { return State.FrameDurationMs; }
    TMediaTime Duration() const override { return State.Duration; }
    TClipInfo Clip() const override { return State.Clip(); }
    void SetTrackRange(int32_t max, int32_t pageSize, int32_t position) override;
    bool ChangesSuppressed() const override { return State.SuppressChange; }
    void Suppressed(const std::function<void()>& change) override;
    bool HasWatermark() const override { return IsWatermarkPicture(&WatermarkBitmap); }
    TWatermark Watermark() const override { return {&WatermarkBitmap, State.WMPosX, State.WMPosY}; }
    void LoadWatermarkPicture(const std::string& path) override;
    void ShowEditedWatermark(bool keep) override;
    bool RunWatermarkDialog(TWatermarkSetup setup, const QString& caption,
                            const TFrameGeometry& geometry) override;
    void ShowPreview(TPreviewHolder& preview, const QString& caption, const TPreviewOptions& options,
                     std::function<void()> refresh, const TPreviewProfile& profile) override;
    void RunBusy(const std::function<void()>& work) override;
    IConversionHost& ConversionHost() override { return conversionHost_; }
    void ShowProgressPanel(bool showCancel, const QString& text, int64_t total, int64_t done) override;
    void UpdateProgress(bool showCancel, const QString& text, int64_t total, int64_t done) override;

    // The window as a conversion's surroundings: its seek with progress and message, its progress
    // panel with the stage texts, its Cancel and the GIF object's progress.
    class TConversionHost final : public IConversionHost {
      public:
        explicit TConversionHost(TMainFormBase& form) : form_(form) {}
        bool SeekToClipStart(TMediaTime target) override;
        void UpdateProgress(bool showCancel, TConversionStage stage, int64_t total, int64_t done) override;
        bool CancelRequested() override;
        void GifProgress(TProgressStage stage, int percentDone) override;

      private:
        TMainFormBase& form_;
    };

    // Takes the program, builds the controls (the program's among them), binds the events and runs the
    // start-up.
    void Start(std::unique_ptr<IMainProgram> program);
    // The shut-down: closing the window runs its first half and saves the settings, inside the error
    // guard, while the window still stands; a window deleted without being closed (the destructor runs
    // the rest) still lets go of the shadow and saves them, with nowhere to report a failure.
    void Shutdown();
    // SaveOptions, once a run; a failure is shown when report, else dropped.
    void SaveSettings(bool report);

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
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    // ---- languages
    void BuildLanguageMenu();
    void LanguageMenuClick(TMenuItem* item);
    // The language file of a language: the .isl file found for it, or the name it would have.
    QString LanguageFile(const QString& name) const;

    // ---- the watermark
    // Empties the thumbnail view: a 1 x 1 picture of its background colour, which counts as none.
    void ClearWatermark();
    // Shows WatermarkBitmap in the thumbnail view after it was changed.
    void RefreshWatermarkView();

    // ---- opening and closing a video
    // Closes the open video, opens the file and sorts it out: a video is taken in (OpenedVideo), any
    // other file refused (the program's VideoRefused). Returns the file's kind (app/core/VideoFile.h).
    int32_t OpenVideo(const QString& fileName);
    // Closes the open video, opens the file in the decoder and sorts it out.
    int32_t ProbeFile(const QString& fileName);
    // The end of opening a video: its facts, the controls for it, its duration, its first picture, the
    // program's part, and the focus on the track bar.
    void OpenedVideo(const TVideoStreamInfo& video);
    void CloseVideo();
    void CloseMediaFile();
    // The controls' state for an open video, or for none: the
    // program's own controls, then the shared ones; the thumbnail's background; without a video the
    // track bar and the marks are cleared, with one the go-to buttons follow the marks.
    void SetVideoLoaded(bool loaded);
    // Which shared controls are enabled, from whether a video is loaded and whether a
    // conversion runs (see TShellLayout::busyDisablesControls).
    void EnableSharedControls();

    // ---- navigation and seeking
    // Accurate: the first picture at or after target, optionally with the seek message on failure
    // and the progress panel's bar moving; fast: a key frame near target.
    bool SeekTo(bool accurate, bool showMessage, int64_t target, bool showProgress);
    void StepNextFrame();
    void FocusTrackBar();
    void ShowCurrentFrame();
    void DrawFrameFitted(const TFrameBitmap& bitmap);
    void StepNextKeyFrame();
    void StepPrevKeyFrame();
    void SyncTrackBar(int64_t time);
    // The time label's text for the time shown.
    QString TimeLabelText() const;
    // The track-bar position of a media time, and the media time a position stands for.
    int32_t TrackPosition(TMediaTime time) const;
    TMediaTime TrackTarget(int32_t position) const;
    // Where Page Down (forward) or Page Up takes the thumb: a page on, and at least as far as the next
    // (or previous) picture, where there is one.
    int32_t PagedTrackPosition(bool forward) const;
    void TrackBarPlayKeyDown(int key, Qt::KeyboardModifiers shift, bool& consumed);
    void TrackBarPlayChange();
    // Moves the decoder for the track bar: one position on from lastPosition decodes the next picture,
    // one back goes back a picture (when the picture shown is the one at lastPosition); any other move
    // seeks fast to target and leaves the picture at the position to be found once the thumb comes to
    // rest. The picture found is shown.
    void MoveToTrackPosition(int32_t position, int32_t lastPosition, TMediaTime target);
    // The thumb was let go: after a fast seek while dragging, the position under the mouse is where the
    // thumb comes to rest.
    void TrackBarPlayRelease();
    // The thumb has come to rest: after a fast seek, the picture at the position it rests at is found
    // accurately and shown. Runs when the thumb has stood still for the settle time, and at once before
    // a step, a mark or a window takes the picture shown; nothing while the mouse holds the thumb.
    void SettleTrackBar();
    // A seek of its own (a go-to button, a conversion, another video) replaces the settling one.
    void ForgetTrackRest();
    // Runs a move the track bar asked for with TrackBarSync set, then EndTrackMove, also on error.
    void RunTrackMove(int32_t position, const std::function<void()>& move);
    // The end of every move the track bar asked for, also after an error: the move is remembered as
    // the last one and TrackBarSync cleared; a snapping thumb moves to the picture shown.
    void EndTrackMove(int32_t position);
    void PanelPlayBkClick();

    // ---- clip marks
    bool IsClipMarked() const { return State.IsClipMarked(); }
    void UpdateGoToButtons();
    // The labels and track-bar selection of the marks that changed, the go-to buttons and the length.
    void ShowClipMarks(bool start, bool end);
    // Shows the clip's length where the window has a place for it (none without marks).
    void ShowClipLength();
    // Seeks accurately to a mark and shows the picture found there.
    void GoToMark(int64_t mark);
    void BtnGoToStartClick();
    void BtnGoToEndClick();

    // ---- saving
    // Refuses without a video or without marks, else SaveGif.
    void BtnSaveClick();

    // ---- the progress panel
    // Hides the progress panel and lets pending window messages run.
    void HideProgressPanel();
    // The GIF image object's progress while optimising and saving: only the bar moves.
    void GifProgress(TProgressStage stage, int percentDone);
    void BtnCancelClick();

    // ---- building the shared controls
    void CreateTitleStrip();
    void CreateCommandRow();
    void CreateVideoPanel();
    void CreateStepButtons();
    void CreateProgressPanel();
    void CreateMarks();
    // The watermark thumbnail at the layout's place, once the program's controls stand; a layout that
    // names a parent the program did not make is refused.
    void CreateWatermarkView();
    // A label of fixed size with its text centred in the captions' blue (the time and the clip marks).
    TLabel* NewFixedLabel(QWidget* parent, const QString& name, QRect r, const QString& caption);
    void CreateComponents();
    void BindEvents();

    // ---- state
    TMainWindowState State;
    std::unique_ptr<TFormShadow> ShadowWindow;
    std::unique_ptr<TFFEncoder> FFEncoder; // the media component, owner of the decoder
    TFrameBitmap FrameBitmap;              // the last decoded frame, 32-bit B,G,R,A of the video size
    // The watermark shown by ImageWM; there is one when it is wider and taller than 2 pixels.
    TImageBitmap WatermarkBitmap;
    QString appDir_;
    QString CurrentLanguage;
    QString AppVersion;
    QStringList LanguageNames;

    const TShellLayout layout_;
    std::unique_ptr<IMainProgram> program_; // what differs between the programs
    TShellControls ui_;
    TConversionHost conversionHost_{*this};
    std::function<QString()> systemLanguage_;
    bool started_ = false;
    bool centred_ = false;
    bool closed_ = false;
    bool destroyed_ = false;
    bool settingsSaved_ = false;
    // Whether a video is loaded, so that its controls (the track bar, the time label, the step buttons
    // and the marks) work while no conversion holds them.
    bool videoLoaded_ = false;
    int refusedCloses_ = 0;
    QPoint dragOffset_;
    bool manualDrag_ = false;
    // Set (the position asked for) while the picture shown is a key frame near it (fast seek) and the
    // picture there is still to be found, once the thumb comes to rest; -1 when the picture shown is the
    // one asked for.
    int32_t restPosition_ = -1;
    // Runs SettleTrackBar once no click, key or wheel step has moved the thumb for a moment.
    QTimer trackSettle_;
};

// A main window made by OpenMainWindow: the shell window and its program. -> reaches the program;
// resetting or destroying the pointer runs the window's shut-down (while the program's controls still
// stand), then deletes the window and its program.
template <class P> class TMainWindowPtr {
  public:
    TMainWindowPtr() = default;
    TMainWindowPtr(TMainWindowPtr&& other) noexcept
        : window_(std::move(other.window_)), program_(std::exchange(other.program_, nullptr)) {}
    TMainWindowPtr& operator=(TMainWindowPtr&& other) noexcept {
        if (this == &other)
            return *this;
        reset();
        window_ = std::move(other.window_);
        program_ = std::exchange(other.program_, nullptr);
        return *this;
    }
    ~TMainWindowPtr() { reset(); }

    P* operator->() const { return program_; }
    P& operator*() const { return *program_; }
    TMainFormBase& Window() const { return *window_; }
    explicit operator bool() const { return window_ != nullptr; }
    void reset() {
        program_ = nullptr;
        window_.reset();
    }

  private:
    template <class Q>
    friend TMainWindowPtr<Q> OpenMainWindow(IDialogs& dialogs, const TMainWindowSetup& setup);
    TMainWindowPtr(std::unique_ptr<TMainFormBase> window, P& program)
        : window_(std::move(window)), program_(&program) {}

    std::unique_ptr<TMainFormBase> window_;
    P* program_ = nullptr;
};

// Builds the shell window from the program's layout, then the program on it (P(IMainShell&,
// TMainWindowKey)), binds the events and runs the start-up.
template <class P> TMainWindowPtr<P> OpenMainWindow(IDialogs& dialogs, const TMainWindowSetup& setup) {
    auto window = std::make_unique<TMainFormBase>(dialogs, setup, P::Layout(), TMainWindowKey());
    auto program = std::make_unique<P>(static_cast<IMainShell&>(*window), TMainWindowKey());
    P& p = *program;
    window->Start(std::move(program));
    return TMainWindowPtr<P>(std::move(window), p);
}

} // namespace clipmint
