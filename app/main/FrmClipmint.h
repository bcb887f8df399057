#pragma once
// TFrmClipmint: Clipmint's program on the shared main window (TMainFormBase, which holds it): where the
// shared controls stand, its own controls (the video facts, the empty-state hints, the GIF options), the size
// rules of the options, its message table and settings keys, and saving the clip as a GIF.
#include <QString>
#include <cstdint>
#include <string>

#include "app/core/Conversion.h"
#include "app/core/GifOptionRules.h"
#include "app/core/Messages.h"
#include "app/preview/FrmPreveiw.h"
#include "app/shell/MainFormBase.h"

namespace clipmint {

class TFrmClipmintTestAccess; // the tests' view of the window's controls and handlers

class TFrmClipmint : public IMainProgram {
  public:
    TFrmClipmint(IMainShell& shell, TMainWindowKey key);
    // Where the shared controls stand in this program's window.
    static TShellLayout Layout();

  private:
    friend class TFrmClipmintTestAccess;

    IMainShell& shell_; // the shell window: the shared controls, the video facts and the shell's services

    // ---- what the shell asks of the program
    void CreateOwnControls() override;
    QString ShellText(TShellText text) const override;
    void LoadOptions() override;
    void SaveOptions() override;
    void LoadMessages(const QString& fileName) override;
    void AfterRelabel(const QString& language) override;
    void LayoutSeparators() override;
    void ShowVideoInfo(bool clear) override;
    void VideoRefused() override;
    void VideoOpened(const TVideoStreamInfo& video) override;
    void SetVideoLoaded(bool loaded) override;
    void SetWorkingControlsEnabled(bool enabled) override;
    void SaveGif() override;
    // Closes the preview window when one is open.
    void ClosePreview() override;

    // ---- layout
    void CreateEmptyStateHints();
    void CreateOptionsPanel();
    void BindOptionEvents();
    // Gives the options panel's captions the room their texts need at their own size (AfterRelabel):
    // the column of field captions widens into the free room right of the fields, and the Custom check
    // box takes the free row below the size when its caption does not fit beside the percentage.
    void LayoutOptionsForTexts();

    // ---- messages
    QString MsgText(std::string TMessages::*field) const { return QString::fromStdString(Messages.*field); }

    // ---- GIF option rules
    void SpinEditScaleChange();
    void ComboBoxColorChange();
    // Width, height and offsets as their fields hold them.
    TGifWindow SizeFields() const;
    // The scaled video size for the percentage in its field.
    TGifSizeLimits ScaleLimits() const;
    // The percentage typed is too small for the video and waits for the user to leave the field.
    bool ScaleRaiseWaits() const;
    // Shows the frame as the GIF would hold it in the preview window, when one is open.
    void RenderPreview(bool stretch, int32_t scale, int32_t width, int32_t height, int32_t x, int32_t y,
                       int32_t wmX, int32_t wmY, int32_t bitsPerPixel);

    // ---- the preview and the watermark windows
    void BindWatermarkEvents();
    void BtnPreviewClick();
    void BtnWMClick();

    // ---- saving the GIF
    // The frame-count and size warnings before saving (each line ends in CR LF); empty when none.
    std::string SaveWarnings(int32_t frameStep) const;
    // Converts the marked clip with the progress panel; true when the file was written.
    bool ConvertClipToGif(const QString& fileName, const TGifOptions& options);

    // The message table; it holds the English defaults until a language file is applied.
    TMessages Messages;

    // ---- Clipmint's own controls
    TLabel* LabelStep1 = nullptr;
    TLabel* LabelStep2 = nullptr;
    TLabel* LabelStep3 = nullptr;
    TLabel* LabelStep4 = nullptr;
    TLabel* LabelVideoSize = nullptr;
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
    // The places the window gave the options panel's column of field captions and the Custom check
    // box, from which LayoutOptionsForTexts moves them.
    TCaptionColumn fieldColumn_;
    QRect customDesign_;
    QPoint customBelowAt_; // where the check box was last put in the row below (none: null)

    // The preview window this window opened, if any; it goes with the window.
    TPreviewHolder Preview;
    // How the preview builds its frame: as the conversion does.
    TPreviewProfile PreviewProfile = ClipmintPreviewProfile();
    // Above this width or height saving asks first (GIF/MaxWHAsk).
    int32_t MaxWHAsk = 0;
    // The custom width, height and offsets the user set, for the size rule.
    TGifWindowRequest customWindow_;
};

} // namespace clipmint
