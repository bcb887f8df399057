// Saving the clip as a GIF (the shell has checked for a video and marks): the size check and the
// warnings, the save dialog, and the conversion run with the progress panel.
#include "app/core/Conversion.h"
#include "app/core/GifOptionRules.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/TextUtils.h"

namespace clipmint {

namespace {

const std::string kCrLf = "\r\n";

} // namespace

std::string TFrmClipmint::SaveWarnings(int32_t frameStep) const {
    std::string w;
    const TClipInfo clip = shell_.Clip();
    const int64_t estimate =
        EstimateFrameCount(clip.ClipStart, clip.ClipEnd, clip.FrameDurationMs, frameStep);
    if (estimate > shell_.WindowOptions().MaxFrameCountAsk)
        w = ReplaceAll(Messages.MS_InfoFrame, "1%", std::to_string(estimate)) + kCrLf;
    if (SpinEditWidth->IntValue() > MaxWHAsk || SpinEditHeight->IntValue() > MaxWHAsk)
        w += Messages.MS_InfoWH + kCrLf;
    return w;
}

void TFrmClipmint::SaveGif() {
    TGifOptions o;
    o.FrameStep = ComboBoxFrameCount->ItemIndex() + 1;
    o.SpeedFactor = SpeedFactorOf(SpinEditSpeed->IntValue());
    const std::string warnings = SaveWarnings(o.FrameStep);
    if (!warnings.empty()) {
        const TMsgResult answer = shell_.Dialogs().MessageBox(
            &shell_.Window(), QString::fromStdString(warnings + Messages.MS_Continue),
            MsgText(&TMessages::MS_Info), TMsgIcon::Question, TMsgButtons::YesNo, TMsgResult::Yes);
        if (answer != TMsgResult::Yes)
            return;
    }
    o.ColorCount = ColorCountOfItem(ComboBoxColor->ItemIndex());
    o.Loop = LabelGifLoop->Checked();
    o.Geometry = {CheckBoxStretch->Checked(), SpinEditScale->IntValue(), SpinEditWidth->IntValue(),
                  SpinEditHeight->IntValue(), SpinEditX->IntValue(),     SpinEditY->IntValue()};
    CheckGifSize(o); // a size no GIF frame can hold is refused before the dialog and the decoding
    if (!shell_.Shell().SaveDialog1->Execute(shell_.Dialogs(), &shell_.Window()))
        return;
    const QString fileName = shell_.Shell().SaveDialog1->FileName();
    if (ConvertClipToGif(fileName, o))
        shell_.Dialogs().MessageBox(
            &shell_.Window(), MsgText(&TMessages::MS_Success) + QString::fromStdString(kCrLf) + fileName,
            MsgText(&TMessages::MS_Info), TMsgIcon::Information, TMsgButtons::Ok, TMsgResult::Ok);
}

bool TFrmClipmint::ConvertClipToGif(const QString& fileName, const TGifOptions& options) {
    bool written = false;
    shell_.RunBusy([&] {
        // Busy before pending events run: a close request among them must find the conversion started.
        Application::ProcessMessages();
        shell_.ShowProgressPanel(false, MsgText(&TMessages::MS_Process1), 100, 0);
        written = ConvertClip(shell_.Decoder(), shell_.ConversionHost(), fileName.toStdString(),
                              shell_.Clip(), options, shell_.Watermark());
    });
    return written;
}

} // namespace clipmint
