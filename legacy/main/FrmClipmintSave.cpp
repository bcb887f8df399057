// Saving the clip as a legacy GIF (the shell has checked for a video and marks): the crop check and
// the frame-count question, the conversion into the frame list with the progress panel, and the
// writer's progress.
#include <algorithm>

#include "legacy/main/FrmClipmint.h"

namespace clipmint::legacy {

TLegacyGifOptions TFrmClipmint::GifOptions() const {
    // A field left blank counts as the nearest value of its range.
    const auto value = [](const TSpinEdit* s) {
        return std::clamp(s->IntValue(), static_cast<int>(s->Min()), static_cast<int>(s->Max()));
    };
    TLegacyGifOptions o;
    o.Geometry = {CheckBoxStretch->Checked(), value(SpinEditScale), value(SpinEditWidth),
                  value(SpinEditHeight),      value(SpinEditX),     value(SpinEditY)};
    o.FrameStep = std::max(ComboBoxFrameCount->ItemIndex(), 0) + 1;
    o.ColorBits = std::clamp(ComboBoxColor->ItemIndex() + 2, 2, 8);
    o.Quality = value(SpinEditQuality);
    o.Loop = LabelGifLoop->Checked();
    o.SpeedFactor = SpeedFactorOf(SpinEditSpeed->IntValue());
    return o;
}

void TFrmClipmint::SaveGif() {
    const TLegacyGifOptions options = GifOptions();
    // A crop window wholly outside the picture would give frames of nothing but the dark floor.
    if (CropMissesPicture(options.Geometry, shell_.VideoWidth(), shell_.VideoHeight())) {
        shell_.ShowMessageBox(MsgText(&TLegacyMessages::MS_InfoMargin), MsgText(&TLegacyMessages::MS_Info),
                              TMsgIcon::Information);
        return;
    }
    const TClipInfo clip = shell_.Clip();
    const int64_t n = EstimateClipFrames(clip.ClipStart, clip.ClipEnd, FrameDurationSec, options.FrameStep);
    if (n > shell_.WindowOptions().MaxFrameCountAsk) {
        const TMsgResult answer = shell_.Dialogs().MessageBox(
            &shell_.Window(), QString::fromStdString(FrameCountQuestion(Messages.MS_InfoFrame, n)),
            MsgText(&TLegacyMessages::MS_Info), TMsgIcon::Question, TMsgButtons::YesNo, TMsgResult::Yes);
        if (answer != TMsgResult::Yes)
            return;
    }
    if (!shell_.Shell().SaveDialog1->Execute(shell_.Dialogs(), &shell_.Window()))
        return;
    ConvertClipToGif(shell_.Shell().SaveDialog1->FileName(), options);
}

void TFrmClipmint::ConvertClipToGif(const QString& fileName, const TLegacyGifOptions& options) {
    shell_.RunBusy([&] {
        shell_.ShowProgressPanel(false, MsgText(&TLegacyMessages::MS_Process1), 100, 0);
        const TClipInfo clip = shell_.Clip();
        ConvertLegacyClip(shell_.Decoder(), shell_.ConversionHost(), fileName.toStdString(),
                          {clip.ClipStart, clip.ClipEnd, FrameDurationSec}, options, shell_.Watermark(),
                          FrameStore);
    });
}

void TFrmClipmint::SetWorkingControlsEnabled(bool enabled) {
    PanelGif->SetEnabled(enabled);
}

void TFrmClipmint::GifProgress(int percent) {
    if (shell_.Shell().BtnCancel->isHidden())
        shell_.UpdateProgress(false, MsgText(&TLegacyMessages::MS_Process3), -1, percent);
}

} // namespace clipmint::legacy
