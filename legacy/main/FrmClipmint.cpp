// Clipmint Legacy's window: construction, the texts and pages it gives the shell, the video
// information, opening a video with its picture-count estimate, the time label and the track bar.
#include "legacy/main/FrmClipmint.h"

#include "app/core/VideoFile.h"
#include "platform/core/FlagScope.h"
#include "platform/core/Numeric.h"

namespace clipmint::legacy {

namespace {

constexpr const char* kHelpPage = "https://clipmint.app/legacy/help/";
constexpr const char* kHelpPageChinese = "https://clipmint.app/zh/legacy/help/";
constexpr const char* kHomePage = "https://clipmint.app/";
constexpr const char* kHomePageChinese = "https://clipmint.app/zh/";

} // namespace

TFrmClipmint::TFrmClipmint(IDialogs& dialogs, const TMainWindowSetup& setup) : TMainFormBase(dialogs, setup) {
    FrameStore.OnProgress = [this](TMultiImageIO*, int percent) { GifProgress(percent); };
    Create();
}

TFrmClipmint::~TFrmClipmint() {
    Shutdown();
}

void TFrmClipmint::FinishCreate() {
    EnableDoubleBuffering(this);
}

QString TFrmClipmint::ShellText(TShellText text) const {
    switch (text) {
    case TShellText::Info:
        return MsgText(&TLegacyMessages::MS_Info);
    case TShellText::Error:
        return MsgText(&TLegacyMessages::MS_Error);
    case TShellText::NotAvailable:
        return MsgText(&TLegacyMessages::MS_NAStr);
    case TShellText::Locating:
        return MsgText(&TLegacyMessages::MS_Process1);
    case TShellText::SeekFailed:
        return MsgText(&TLegacyMessages::MS_InfoSeek);
    case TShellText::LibraryFailed:
        return MsgText(&TLegacyMessages::MS_ErrorLib);
    case TShellText::CancelQuestion:
        return MsgText(&TLegacyMessages::MS_InfoCancel);
    case TShellText::HelpFailed:
        return MsgText(&TLegacyMessages::MS_InfoHelp);
    }
    return {};
}

void TFrmClipmint::ShowMessageBox(std::string TLegacyMessages::*text, std::string TLegacyMessages::*caption,
                                  TMsgIcon icon) {
    TMainFormBase::ShowMessageBox(MsgText(text), MsgText(caption), icon);
}

QString TFrmClipmint::HelpPageAddress() const {
    return QString::fromLatin1(CurrentLanguage == QLatin1String("Chinese") ? kHelpPageChinese : kHelpPage);
}

QString TFrmClipmint::HomePageAddress() const {
    return QString::fromLatin1(CurrentLanguage == QLatin1String("Chinese") ? kHomePageChinese : kHomePage);
}

void TFrmClipmint::LayoutSeparators() {
    const std::pair<TLabel*, TSeparator*> sections[] = {
        {LabelVideo, SeparatorVideo}, {LabelClip, SeparatorClip}, {LabelGif, SeparatorGif}};
    for (auto [caption, line] : sections) {
        line->move(caption->x() + caption->width(), line->y());
        line->resize(410 - caption->width(), line->height());
    }
    ShowVideoInfo(State.VideoWidth <= 0);
}

void TFrmClipmint::ShowVideoInfo(bool clear) {
    const QString gap(6, QLatin1Char(' '));
    const QString na = MsgText(&TLegacyMessages::MS_NAStr);
    const QString width = clear ? na : QString::number(State.VideoWidth);
    const QString height = clear ? na : QString::number(State.VideoHeight);
    const QString delay =
        clear ? na : QString::number(Round(FrameDurationSec * 1000.0)) + QStringLiteral("ms");
    LabelVideoSize->SetCaption(MsgText(&TLegacyMessages::MS_VideoWidth) + QStringLiteral(": ") + width + gap +
                               MsgText(&TLegacyMessages::MS_VideoHeight) + QStringLiteral(": ") + height +
                               gap + MsgText(&TLegacyMessages::MS_VideoDelay) + QStringLiteral(": ") + delay);
}

QString TFrmClipmint::TimeLabelText() const {
    return QString::fromStdString(FormatMediaTime(State.CurrentPts));
}

// ---- opening a video

int32_t TFrmClipmint::OpenVideo(const QString& fileName) {
    const int32_t kind = ProbeFile(fileName);
    FrameCountEstimate = 0;
    State.VideoWidth = State.VideoHeight = -1;
    FrameDurationSec = -1.0;
    State.FrameDurationMs = -1.0;
    ShowVideoInfo(true);
    if (kind != kFileVideo) {
        // A refused file leaves the window without a video, and says nothing.
        Decoder().CloseMediaFile();
        SetVideoLoaded(false, false);
        return kind;
    }
    TVideoStreamInfo video;
    Decoder().DescribeVideoStream(video);
    // The file's kind guarantees a positive frame rate.
    FrameDurationSec = static_cast<double>(video.FrameRateDen) / video.FrameRateNum;
    State.FrameDurationMs = FrameDurationSec * 1000.0;
    State.VideoWidth = video.Width;
    State.VideoHeight = video.Height;
    ShowVideoInfo(false);
    AfterOpen();
    FocusTrackBar();
    {
        TFlagScope suppress(State.SuppressChange);
        CheckBoxStretchClick();
    }
    return kind;
}

void TFrmClipmint::AfterOpen() {
    TVideoDecoder& d = Decoder();
    const std::string demuxer = d.DemuxerName();
    TFileInfo file;
    const bool durationKnown = d.DescribeFile(file) && file.Duration != kNoMediaTime;
    const bool isMp3 = demuxer == "mp3";
    const bool hasVideo = d.CountOfVideoStreams() > 0;
    SetVideoLoaded(durationKnown && demuxer != "image2", hasVideo && !isMp3);
    if (durationKnown)
        State.Duration = file.Duration;
    TVideoStreamInfo video;
    if (!hasVideo || !d.DescribeVideoStream(video))
        video = {};
    FrameCountEstimate =
        EstimatePictureCount(isMp3, hasVideo, video.FrameRateNum, video.FrameRateDen, video.Duration,
                             durationKnown ? file.Duration : -1, FrameCountEstimate);
    if (hasVideo)
        StepNextFrame();
    UpdateTrackRange();
}

void TFrmClipmint::UpdateTrackRange() {
    const bool enabled = TrackBarPlay->isEnabled();
    TrackBarPlay->setEnabled(false);
    {
        TFlagScope suppress(State.SuppressChange);
        const TTrackRange r =
            UpdatedTrackRange(FrameCountEstimate, TrackBarPlay->Max(), TrackBarPlay->Position());
        TrackBarPlay->SetMax(r.Max);
        TrackBarPlay->setPageStep(r.PageSize);
        TrackBarPlay->SetPosition(r.Position);
    }
    State.LastTrackPosition = TrackBarPlay->Position();
    TrackBarPlay->setEnabled(enabled);
}

void TFrmClipmint::SetVideoLoaded(bool loaded) {
    SetVideoLoaded(loaded, loaded && steppable_);
}

void TFrmClipmint::SetVideoLoaded(bool loaded, bool steppable) {
    TFlagScope suppress(State.SuppressChange);
    steppable_ = steppable;
    TrackBarPlay->setEnabled(loaded);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnPrvKeyFrame, BtnNextFrame, BtnNextKeyFrame})
        w->setEnabled(loaded && steppable);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelPTS, BtnSetStart, BtnSetEnd, LabelStart, LabelEnd,
                                                      SpinEditScale, SpinEditWidth, SpinEditHeight,
                                                      SpinEditSpeed, CheckBoxStretch, SpinEditQuality,
                                                      LabelGifLoop, ComboBoxFrameCount, ComboBoxColor})
        w->setEnabled(loaded);
    CheckBoxStretchClick();
    for (QWidget* w : std::initializer_list<QWidget*>{BtnPreview, BtnWM, ImageWM})
        w->setEnabled(loaded);
    ImageWM->SetBackground(loaded ? QColor(Qt::white) : kFormColor);
    if (!loaded) {
        TrackBarPlay->SetPosition(0);
        TrackBarPlay->SetSelStart(0);
        TrackBarPlay->SetSelEnd(0);
        LabelStart->SetCaption(MsgText(&TLegacyMessages::MS_NAStr));
        LabelEnd->SetCaption(MsgText(&TLegacyMessages::MS_NAStr));
        BtnGoToStart->setEnabled(false);
        BtnGoToEnd->setEnabled(false);
    }
}

// ---- the time label and the track bar

namespace {

// The track position of a time, or the time of a track position: rounded, halves to even.
int32_t PositionOfTime(TMediaTime time, TMediaTime duration, int32_t max) {
    const double p = static_cast<double>(max) * static_cast<double>(time) / static_cast<double>(duration);
    return std::min<int32_t>(max, Round32(p));
}

TMediaTime TimeOfPosition(int32_t position, int32_t max, TMediaTime duration) {
    if (max <= 0)
        return 0;
    return Round(static_cast<double>(position) / max * static_cast<double>(duration));
}

} // namespace

void TFrmClipmint::ShowCurrentFrame() {
    const TMediaTime now = Decoder().CurrentFrameTime();
    if (now >= 0)
        State.CurrentPts = now;
    LabelPTS->SetCaption(TimeLabelText());
    if (!State.TrackBarSync && State.Duration > 0) {
        TFlagScope sync(State.TrackBarSync);
        TrackBarPlay->SetPosition(PositionOfTime(State.CurrentPts, State.Duration, TrackBarPlay->Max()));
    }
    if (Decoder().RenderFrameToBitmap(FrameBitmap))
        DrawFrameFitted(FrameBitmap);
    PanelViewBk->show();
}

void TFrmClipmint::TrackBarPlayChange() {
    if (State.SuppressChange || State.Busy)
        return;
    const int32_t position = TrackBarPlay->Position();
    if (Decoder().CountOfVideoStreams() <= 0 || Decoder().DemuxerName() == "mp3") {
        State.CurrentPts = TrackTarget(position);
        LabelPTS->SetCaption(TimeLabelText());
        return;
    }
    if (State.TrackBarSync || !TrackBarPlay->isEnabled() || position == State.LastTrackPosition)
        return;
    RunTrackMove(position,
                 [&] { MoveToTrackPosition(position, State.LastTrackPosition, TrackTarget(position)); });
}

TMediaTime TFrmClipmint::TrackTarget(int32_t position) const {
    return TimeOfPosition(position, TrackBarPlay->Max(), State.Duration);
}

void TFrmClipmint::EndTrackMove(int32_t position) {
    // The thumb stays where the user put it.
    State.LastTrackPosition = position;
    State.TrackBarSync = false;
}

} // namespace clipmint::legacy
