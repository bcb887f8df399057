#pragma once
// TFrmClipmint: Clipmint's main window. It hosts every control of the converter, owns the state of the
// open video, the clip marks, the watermark and the busy and cancel flags, and runs the application's
// start-up and shut-down.
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/ClipMarks.h"
#include "app/Conversion.h"
#include "app/FormShadow.h"
#include "app/Messages.h"
#include "app/Skin.h"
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

class TFrmClipmint : public TForm {
    Q_OBJECT
  public:
    static constexpr int kClientWidth = 479;
    static constexpr int kClientHeight = 632;

    TFrmClipmint(IDialogs& dialogs, const TMainWindowSetup& setup);
    ~TFrmClipmint() override;

    // ---- state (the other parts of the converter use these names)
    std::unique_ptr<TFormShadow> ShadowWindow;
    std::unique_ptr<TFFEncoder> FFEncoder; // the media component, owner of the decoder
    TFrameBitmap FrameBitmap;              // the last decoded frame, 32-bit B,G,R,A of the video size
    // The watermark shown by ImageWM; there is one when it is wider and taller than 2 pixels.
    TImageBitmap WatermarkBitmap;
    int64_t Duration = 0;
    int64_t CurrentPts = 0;
    int64_t ClipStart = kClipStartUnset;
    int64_t ClipEnd = kClipEndUnset;
    int32_t LastTrackPosition = 0;
    int32_t VideoWidth = 0;
    int32_t VideoHeight = 0;
    double FrameDurationMs = 0;
    int32_t MaxFrameCountAsk = 0;
    int32_t MaxWHAsk = 0;
    int32_t WMPosX = 0;
    int32_t WMPosY = 0;
    bool TrackBarSync = false;
    bool SuppressChange = false;
    bool Busy = false;
    bool CancelRequested = false;

    // ---- globals of the window's unit
    QString AppDir;
    QString CurrentLanguage;
    QString AppVersion;
    QStringList LanguageNames;
    // The message table; it holds the English defaults until a language file is applied.
    TMessages Messages;

    // ---- controls: whole window and title strip
    TImage* ImageBk = nullptr;
    TImage* ImageBkPic = nullptr;
    TLabel* LabelFormTop = nullptr;
    TAALabel* LabelTitle = nullptr;
    TImage* ImageLanguage = nullptr;
    TAALabel* LabelLanguage = nullptr;
    TLabel* Label1 = nullptr;
    TBitmapButton* BtnSysMinSize = nullptr;
    TBitmapButton* BtnSysClose = nullptr;
    // command row
    TBitmapButton* BtnOpen = nullptr;
    TBitmapButton* BtnSave = nullptr;
    TBitmapButton* BtnHelp = nullptr;
    // video panel
    TPanel* PanelVideo = nullptr;
    TLabel* LabelVideoSize = nullptr;
    TImage* ImageViewBk = nullptr;
    TLabel* LabelStep1 = nullptr;
    TLabel* LabelStep2 = nullptr;
    TLabel* LabelStep3 = nullptr;
    TLabel* LabelStep4 = nullptr;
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
    // clip panel
    TPanel* PanelCut = nullptr;
    TBitmapButton* BtnSetStart = nullptr;
    TBitmapButton* BtnGoToStart = nullptr;
    TLabel* LabelLen = nullptr;
    TLabel* LabelStart = nullptr;
    TLabel* LabelEnd = nullptr;
    TBitmapButton* BtnGoToEnd = nullptr;
    TBitmapButton* BtnSetEnd = nullptr;
    // options panel
    TPanel* PanelGif = nullptr;
    TLabel* LabelGif = nullptr;
    TSeparator* SeparatorGif = nullptr;
    TLabel* LabelGifSize = nullptr;
    TLabel* Label2 = nullptr;
    TSpinEdit* SpinEditScale = nullptr;
    TCheckBox* CheckBoxCustom = nullptr;
    TLabel* LabelGifWidth = nullptr;
    TSpinEdit* SpinEditWidth = nullptr;
    TLabel* LabelGifHeight = nullptr;
    TSpinEdit* SpinEditHeight = nullptr;
    TCheckBox* CheckBoxStretch = nullptr;
    TLabel* LabelX = nullptr;
    TSpinEdit* SpinEditX = nullptr;
    TLabel* LabelY = nullptr;
    TSpinEdit* SpinEditY = nullptr;
    TSeparator* RzSeparator1 = nullptr;
    TLabel* LabelGifSpeed = nullptr;
    TSpinEdit* SpinEditSpeed = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* LabelGifFrame = nullptr;
    TComboBox* ComboBoxFrameCount = nullptr;
    TLabel* LabelGifColor = nullptr;
    TComboBox* ComboBoxColor = nullptr;
    TCheckBox* LabelGifLoop = nullptr;
    TBitmapButton* BtnPreview = nullptr;
    TBitmapButton* BtnWM = nullptr;
    TLabel* LabelPos = nullptr;
    TImage* ImageWM = nullptr;
    // non-visual
    TFileDialog* OpenDialogVideo = nullptr;
    TFileDialog* SaveDialog1 = nullptr;
    TImageList* ImageListLanguage = nullptr;
    TPopupMenu* PopupMenuLanguage = nullptr;

    // ---- life cycle and window chrome
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void PaintSkin();
    void DrawLanguageFlag(int imageIndex);
    void LayoutSeparators();
    void ShowVideoInfo(bool clear);
    void BtnSysMinSizeClick();
    void BtnSysCloseClick();
    void LabelFormTopMouseDown(Qt::MouseButton button, QPoint globalPos);
    void BtnHelpClick();
    void LabelTitleClick();
    void LabelLanguageClick();

    // ---- settings and languages
    void LoadOptions();
    void SaveOptions();
    void BuildLanguageMenu();
    TMenuItem* FindLanguageMenuItem(const QString& name) const;
    void LanguageMenuClick(TMenuItem* item);
    void ApplyLanguage(const QString& name);
    void LoadMessages(const QString& fileName);
    QString MsgText(std::string TMessages::*field) const { return QString::fromStdString(Messages.*field); }
    // The language file of a language: the .isl file found for it, or the name it would have.
    QString LanguageFile(const QString& name) const;

    // ---- the watermark
    bool HasWatermark() const { return WatermarkBitmap.Width() > 2 && WatermarkBitmap.Height() > 2; }
    // Empties the thumbnail view: a 1 x 1 picture of its background colour, which counts as none.
    void ClearWatermark();
    // Shows WatermarkBitmap in the thumbnail view after it was changed.
    void RefreshWatermarkView();

    // ---- opening a video
    void BtnOpenClick();
    // Loads the file, or refuses it with one message; the file's kind (VideoFile.h).
    int32_t OpenVideo(const QString& fileName);
    // Closes the open video, opens the file in the decoder and sorts it out.
    int32_t ProbeFile(const QString& fileName);
    void AfterOpen();
    void CloseVideo();
    TVideoDecoder& Decoder() { return FFEncoder->Decoder(); }
    // A message box with one of the message table's texts under another as its caption, and an OK button.
    void ShowMessageBox(std::string TMessages::*text, std::string TMessages::*caption, TMsgIcon icon);

    // ---- navigation and seeking
    // Accurate: the first picture at or after target, optionally with MS_InfoSeek on failure and the
    // progress panel's bar moving; fast: a key frame near target.
    bool SeekTo(bool accurate, bool showMessage, int64_t target, bool showProgress);
    void ShowCurrentFrame();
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
    void TrackBarPlayChange();
    void PanelPlayBkClick();

    // ---- clip marks
    void BtnSetStartClick();
    void BtnSetEndClick();
    void BtnGoToStartClick();
    void BtnGoToEndClick();
    // Both marks are set (the first mark set sets both).
    bool IsClipMarked() const { return ClipMarked(ClipStart, ClipEnd); }
    void UpdateGoToButtons();
    // The labels and track-bar selection of the marks that changed, the go-to buttons and the length.
    void ShowClipMarks(bool start, bool end);
    // Seeks accurately to a mark and shows the picture found there.
    void GoToMark(int64_t mark);

    // ---- GIF option rules
    void SpinEditScaleChange();
    void ComboBoxColorChange();
    // Shows the frame as the GIF would hold it in the preview window, when one is open.
    void RenderPreview(bool stretch, int32_t scale, int32_t width, int32_t height, int32_t x, int32_t y,
                       int32_t wmX, int32_t wmY, int32_t bitsPerPixel);

    // ---- working controls and the progress panel
    // Disables (or enables again) the option and clip panels, the step buttons, the track bar, the
    // time label and the Open, Save and Help buttons.
    void SetBusy(bool disabled);
    // The controls' state for an open video, or for none.
    void SetVideoLoaded(bool loaded);
    // Shows the progress panel, then does what UpdateProgress does.
    void ShowProgressPanel(bool showCancel, const QString& text, int64_t total, int64_t done);
    // total > 0: a new total (position 0); done >= 0: the position, else one step on; Cancel shown
    // exactly when showCancel; then pending window messages run.
    void UpdateProgress(bool showCancel, const QString& text, int64_t total, int64_t done);
    // Hides the progress panel and lets pending window messages run.
    void HideProgressPanel();

    // ---- saving the GIF
    void BtnSaveClick();
    // The frame-count and size warnings before saving (each line ends in CR LF); empty when none.
    std::string SaveWarnings(int32_t frameStep) const;
    // Converts the marked clip with the progress panel; true when the file was written.
    bool ConvertClipToGif(const QString& fileName, const TGifOptions& options);
    // The GIF image object's progress while optimising and saving: only the bar moves.
    void GifProgress(TProgressStage stage, int percentDone);
    void BtnCancelClick();

    // ---- the preview and the watermark windows
    void BindWatermarkEvents();
    void BtnPreviewClick();
    void BtnWMClick();
    // Closes the preview window when one is open.
    void ClosePreview();

    // ---- provided by the parts that own them
    void CloseMediaFile();
    // The web pages: help and home, each for the "Chinese" interface and for every other language.
    QString HelpPageAddress() const;
    QString HomePageAddress() const;
    // The window region set by PaintSkin.
    QRegion WindowRegion() const { return mask(); }
    // Whether a close request was refused because a conversion is running (for tests).
    int RefusedCloseCount() const { return refusedCloses_; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    void CreateControls();
    void CreateTitleStrip();
    void CreateVideoPanel();
    void CreateClipPanel();
    void CreateOptionsPanel();
    void CreateComponents();
    void BindEvents();
    void BindVideoEvents();
    void BindSaveEvents();
    TBitmapButton* NewButton(QWidget* parent, const QString& name, QRect geometry, const QString& caption,
                             TButtonStyle style);
    TLabel* NewLabel(QWidget* parent, const QString& name, QPoint at, const QString& caption);

  private:
    std::function<QString()> systemLanguage_;
    bool centred_ = false;
    bool closed_ = false;
    bool destroyed_ = false;
    int refusedCloses_ = 0;
    QPoint dragOffset_;
    bool manualDrag_ = false;
};

} // namespace clipmint
