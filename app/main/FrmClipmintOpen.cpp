// Opening a video in Clipmint's window: the video's facts, the options following its size, or the
// message for a file that cannot be used.
#include "app/core/VideoFile.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

namespace clipmint {

void TFrmClipmint::VideoOpened(const TVideoStreamInfo& video) {
    State.FrameDurationMs = FrameDurationOfRate(video.FrameRateNum, video.FrameRateDen);
    ShowVideoInfo(false);
    SetVideoLoaded(true);
    TFileInfo file;
    Decoder().DescribeFile(file);
    State.Duration = file.Duration;
    StepNextFrame();
    FocusTrackBar();
    {
        TFlagScope suppress(State.SuppressChange);
        CheckBoxCustom->SetChecked(false);
    }
    SpinEditScaleChange();
}

void TFrmClipmint::VideoRefused() {
    SetVideoLoaded(false);
    for (TBitmapButton* b : {Shell().BtnOpen, Shell().BtnSave, Shell().BtnHelp})
        b->setEnabled(true);
    ShowMessageBox(MsgText(&TMessages::MS_InfoFileErr), MsgText(&TMessages::MS_Error), TMsgIcon::Error);
}

} // namespace clipmint
