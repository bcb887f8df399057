#pragma once
// Clipmint Legacy's program on the shared main window (TMainFormBase, which holds it): the layout in three
// titled sections (video, clip, GIF) with free size and margin options, the picture-count estimate that sizes
// the track bar, the time label without the duration, the language menu, its message table and settings keys,
// and saving through the frame list and the legacy GIF writer.
#include <QString>
#include <cstdint>
#include <string>

#include "app/preview/FrmPreveiw.h"
#include "app/shell/MainFormBase.h"
#include "legacy-gifwriter/MultiImageView.h"
#include "legacy/core/LegacyConversion.h"
#include "legacy/core/LegacySettings.h"

namespace clipmint::legacy {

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
    void ClosePreview() override;

    // ---- layout
    void CreateSectionCaptions();
    void CreateGifSection();
    void BindOptionEvents();

    // ---- messages
    QString MsgText(std::string TLegacyMessages::*field) const {
        return QString::fromStdString(Messages.*field);
    }

    // ---- opening a video
    // The track bar's range follows FrameCountEstimate, one position a picture.
    void UpdateTrackRange();

    // ---- option handlers: a change of the size or the colours opens (or refreshes) the preview
    void SpinEditScaleChange();
    void CheckBoxStretchClick();
    // Opens the preview window beside the main window, or renders the open one again.
    void BtnPreviewClick();
    // The options on the controls, as the preview takes them.
    TPreviewOptions PreviewOptions() const;
    // Runs the watermark dialog; a confirmed watermark brings up the preview.
    void BtnWMClick();

    // ---- saving the GIF
    // The options on the controls, as the conversion takes them.
    TLegacyGifOptions GifOptions() const;
    void ConvertClipToGif(const QString& fileName, const TLegacyGifOptions& options);
    // The frame list's progress while the file is written.
    void GifProgress(int percent);

    TLegacyMessages Messages;
    double FrameDurationSec = -1.0;
    int32_t FrameCountEstimate = 0;
    TMultiImageView FrameStore;

    // ---- Clipmint Legacy's own controls
    TLabel* LabelVideo = nullptr;
    TSeparator* SeparatorVideo = nullptr;
    TLabel* LabelClip = nullptr;
    TSeparator* SeparatorClip = nullptr;
    TLabel* LabelGif = nullptr;
    TSeparator* SeparatorGif = nullptr;
    TLabel* LabelVideoSize = nullptr;
    TPanel* PanelGif = nullptr;
    TLabel* LabelVideoScale = nullptr;
    TSpinEdit* SpinEditScale = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* LabelGifSize = nullptr;
    TLabel* LabelGifWidth = nullptr;
    TSpinEdit* SpinEditWidth = nullptr;
    TLabel* LabelGifHeight = nullptr;
    TSpinEdit* SpinEditHeight = nullptr;
    TCheckBox* CheckBoxStretch = nullptr;
    TLabel* LabelMargin = nullptr;
    TLabel* LabelX = nullptr;
    TSpinEdit* SpinEditX = nullptr;
    TLabel* LabelY = nullptr;
    TSpinEdit* SpinEditY = nullptr;
    TLabel* LabelGifSpeed = nullptr;
    TSpinEdit* SpinEditSpeed = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* LabelGifFrame = nullptr;
    TComboBox* ComboBoxFrameCount = nullptr;
    TLabel* LabelGifColor = nullptr;
    TComboBox* ComboBoxColor = nullptr;
    TLabel* LabelQuality = nullptr;
    TSpinEdit* SpinEditQuality = nullptr;
    TLabel* Label2 = nullptr;
    TCheckBox* LabelGifLoop = nullptr;
    TBitmapButton* BtnPreview = nullptr;
    TBitmapButton* BtnWM = nullptr;
    TLabel* LabelPos = nullptr;
    TSeparator* RzSeparator1 = nullptr;
    TPanel* PanelWM = nullptr;
    // The places the window gave the GIF section's column of field captions and their rows, from which
    // AfterRelabel gives long captions room.
    TCaptionColumn fieldColumn_;

    // The preview window this window opened, if any; it goes with the window.
    TPreviewHolder Preview;
};

} // namespace clipmint::legacy
