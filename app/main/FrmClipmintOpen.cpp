// Opening a video in Clipmint's window: the video's facts, the options following its size, or the
// message for a file that cannot be used.
#include "app/core/VideoFile.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

namespace clipmint {

int32_t TFrmClipmint::OpenVideo(const QString& fileName) {
    const int32_t kind = ProbeFile(fileName);
    State.VideoWidth = State.VideoHeight = -1;
    State.FrameDurationMs = -1.0;
    ShowVideoInfo(true);
    if (kind == kFileVideo) {
        TVideoStreamInfo video;
        Decoder().DescribeVideoStream(video);
        State.FrameDurationMs = FrameDurationOfRate(video.FrameRateNum, video.FrameRateDen);
        State.VideoWidth = video.Width;
        State.VideoHeight = video.Height;
        ShowVideoInfo(false);
        AfterOpen();
        FocusTrackBar();
        {
            TFlagScope suppress(State.SuppressChange);
            CheckBoxCustom->SetChecked(false);
        }
        SpinEditScaleChange();
    } else {
        Decoder().CloseMediaFile();
        SetVideoLoaded(false);
        for (TBitmapButton* b : {BtnOpen, BtnSave, BtnHelp})
            b->setEnabled(true);
        ShowMessageBox(&TMessages::MS_InfoFileErr, &TMessages::MS_Error, TMsgIcon::Error);
    }
    return kind;
}

void TFrmClipmint::AfterOpen() {
    SetVideoLoaded(true);
    TFileInfo file;
    Decoder().DescribeFile(file);
    State.Duration = file.Duration;
    StepNextFrame();
}

} // namespace clipmint
