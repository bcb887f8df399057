// Opening a video in Clipmint's window: the video's facts, the options following its size, or the
// message for a file that cannot be used.
#include "app/core/VideoFile.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

namespace clipmint {

void TFrmClipmint::VideoOpened(const TVideoStreamInfo& video) {
    form_.State.FrameDurationMs = FrameDurationOfRate(video.FrameRateNum, video.FrameRateDen);
    ShowVideoInfo(false);
    SetVideoLoaded(true);
    TFileInfo file;
    form_.Decoder().DescribeFile(file);
    form_.State.Duration = file.Duration;
    form_.StepNextFrame();
    form_.FocusTrackBar();
    {
        TFlagScope suppress(form_.State.SuppressChange);
        CheckBoxCustom->SetChecked(false);
    }
    SpinEditScaleChange();
}

void TFrmClipmint::VideoRefused() {
    SetVideoLoaded(false);
    for (TBitmapButton* b : {form_.Shell().BtnOpen, form_.Shell().BtnSave, form_.Shell().BtnHelp})
        b->setEnabled(true);
    form_.ShowMessageBox(MsgText(&TMessages::MS_InfoFileErr), MsgText(&TMessages::MS_Error), TMsgIcon::Error);
}

} // namespace clipmint
