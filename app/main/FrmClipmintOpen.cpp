// Opening a video: loading the decoder's libraries, the file dialog, sorting the file out, and the
// window's state for the video or for none.
#include <QFile>

#include "app/core/VideoFile.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

namespace clipmint {

void TFrmClipmint::BtnOpenClick() {
    if (Busy)
        return;
    // The libraries are loaded on the first Open, before the dialog; a failure is tried again next time.
    if (!FFEncoder->CodecLibrariesLoaded() &&
        !FFEncoder->LoadCodecLibraries(QFile::encodeName(AppDir + "LibAV").toStdString())) {
        ShowMessageBox(&TMessages::MS_ErrorLib, &TMessages::MS_Error, TMsgIcon::Error);
        return;
    }
    if (!OpenDialogVideo->Execute(Dialogs(), this))
        return;
    Application::ProcessMessages();
    OpenVideo(OpenDialogVideo->FileName());
}

int32_t TFrmClipmint::OpenVideo(const QString& fileName) {
    const int32_t kind = ProbeFile(fileName);
    VideoWidth = VideoHeight = -1;
    FrameDurationMs = -1.0;
    ShowVideoInfo(true);
    if (kind == kFileVideo) {
        TVideoStreamInfo video;
        Decoder().DescribeVideoStream(video);
        FrameDurationMs = FrameDurationOfRate(video.FrameRateNum, video.FrameRateDen);
        VideoWidth = video.Width;
        VideoHeight = video.Height;
        ShowVideoInfo(false);
        AfterOpen();
        FocusTrackBar();
        {
            TFlagScope suppress(SuppressChange);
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

int32_t TFrmClipmint::ProbeFile(const QString& fileName) {
    CloseVideo();
    if (!Decoder().OpenMediaFile(QFile::encodeName(fileName).toStdString())) {
        Decoder().CloseMediaFile();
        return kFileUnreadable;
    }
    return ClassifyOpenedFile(Decoder());
}

void TFrmClipmint::AfterOpen() {
    SetVideoLoaded(true);
    TFileInfo file;
    Decoder().DescribeFile(file);
    Duration = file.Duration;
    StepNextFrame();
}

void TFrmClipmint::CloseVideo() {
    Decoder().CloseMediaFile();
    FrameBitmap = TFrameBitmap();
    QImage empty(ImagePlay->size(), QImage::Format_RGB32);
    empty.fill(QColor(166, 202, 240)); // sky blue
    ImagePlay->SetPicture(empty);
    PanelViewBk->hide();
    Duration = 0;
    CurrentPts = 0;
    ClipStart = kClipStartUnset;
    ClipEnd = kClipEndUnset;
    LastTrackPosition = 0;
    SetVideoLoaded(false);
    LabelPTS->SetCaption(QString::fromStdString(FormatMediaTime(0) + " / " + FormatMediaTime(0)));
}

void TFrmClipmint::ShowMessageBox(std::string TMessages::*text, std::string TMessages::*caption,
                                  TMsgIcon icon) {
    Dialogs().MessageBox(this, MsgText(text), MsgText(caption), icon, TMsgButtons::Ok, TMsgResult::Ok);
}

} // namespace clipmint
