// Clipmint Legacy's window: where the shared controls stand and how they behave, the texts it gives
// the shell, the video information, opening a video with its picture-count estimate and the track
// bar's range, and its own controls with or without a video.
#include "legacy/main/FrmClipmint.h"

#include "platform/core/Numeric.h"

namespace clipmint::legacy {

namespace {

// The shared controls in the legacy window: the video panel under its section caption, the marks on
// the window under theirs; a rounded track scale whose thumb stays where the user put it, and the time
// without the duration.
TShellLayout LegacyLayout() {
    TShellLayout l;
    l.helpButton = QRect(342, 36, 126, 36);
    l.videoPanel = QRect(12, 114, 455, 257);
    l.openPicture = QRect(161, 36, 128, 128);
    l.view = QRect(22, 12, 412, 180);
    l.viewColor = QColor(166, 202, 240); // sky blue
    l.timeLabel = QRect(107, 227, 94, 21);
    l.timeCaption = QStringLiteral("00:00:00.000");
    l.trackBar = QRect(1, 197, 453, 23);
    l.trackMax = 100;
    l.stepTop = 224;
    l.stepLefts[0] = 6;
    l.stepLefts[1] = 230;
    l.stepLefts[2] = 330;
    l.progressPanel = QPoint(90, 74);
    l.setStart = QRect(18, 402, 100, 26);
    l.startLabel = QRect(119, 405, 94, 21);
    l.goToStart = QRect(214, 402, 24, 26);
    l.setEnd = QRect(242, 402, 100, 26);
    l.endLabel = QRect(343, 405, 94, 21);
    l.goToEnd = QRect(438, 402, 24, 26);
    l.watermarkViewParent = QStringLiteral("PanelWM");
    l.watermarkView = QRect(1, 1, 247, 46);
    l.roundedTrack = true;
    l.timeWithDuration = false;
    l.helpPage = QStringLiteral("https://clipmint.app/legacy/help/");
    l.helpPageChinese = QStringLiteral("https://clipmint.app/zh/legacy/help/");
    l.homePage = QStringLiteral("https://clipmint.app/");
    l.homePageChinese = QStringLiteral("https://clipmint.app/zh/");
    return l;
}

} // namespace

TShellLayout TFrmClipmint::Layout() {
    return LegacyLayout();
}

TFrmClipmint::TFrmClipmint(IMainShell& shell, TMainWindowKey) : shell_(shell) {
    FrameStore.OnProgress = [this](TMultiImageIO*, int percent) { GifProgress(percent); };
}

QString TFrmClipmint::ShellText(TShellText text) const {
    return ShellTextOf(Messages, text);
}

void TFrmClipmint::LayoutSeparators() {
    const std::pair<TLabel*, TSeparator*> sections[] = {
        {LabelVideo, SeparatorVideo}, {LabelClip, SeparatorClip}, {LabelGif, SeparatorGif}};
    for (auto [caption, line] : sections) {
        line->move(caption->x() + caption->width(), line->y());
        line->resize(410 - caption->width(), line->height());
    }
}

void TFrmClipmint::ShowVideoInfo(bool clear) {
    const QString gap(6, QLatin1Char(' '));
    const QString na = MsgText(&TLegacyMessages::MS_NAStr);
    const QString width = clear ? na : QString::number(shell_.VideoWidth());
    const QString height = clear ? na : QString::number(shell_.VideoHeight());
    const QString delay =
        clear ? na : QString::number(Round(shell_.FrameDurationMs())) + QStringLiteral("ms");
    LabelVideoSize->SetCaption(MsgText(&TLegacyMessages::MS_VideoWidth) + QStringLiteral(": ") + width + gap +
                               MsgText(&TLegacyMessages::MS_VideoHeight) + QStringLiteral(": ") + height +
                               gap + MsgText(&TLegacyMessages::MS_VideoDelay) + QStringLiteral(": ") + delay);
}

// ---- opening a video

void TFrmClipmint::VideoRefused() {
    // A refused file leaves the window without a video, and says nothing.
    FrameCountEstimate = 0;
    FrameDurationSec = -1.0;
}

void TFrmClipmint::VideoOpened(const TVideoStreamInfo& opened) {
    // The file's kind guarantees a positive frame rate.
    FrameDurationSec = static_cast<double>(opened.FrameRateDen) / opened.FrameRateNum;
    // Only a video stream of a known duration is opened (the shell refuses other files).
    FrameCountEstimate = EstimatePictureCount(false, true, opened.FrameRateNum, opened.FrameRateDen,
                                              opened.Duration, shell_.Duration(), 0);
    UpdateTrackRange();
    shell_.Suppressed([this] { CheckBoxStretchClick(); });
}

void TFrmClipmint::UpdateTrackRange() {
    const TTrackBar* track = shell_.Shell().TrackBarPlay;
    const TTrackRange r = UpdatedTrackRange(FrameCountEstimate, track->Max(), track->Position());
    shell_.SetTrackRange(r.Max, r.PageSize, r.Position);
}

void TFrmClipmint::SetVideoLoaded(bool loaded) {
    for (QWidget* w : std::initializer_list<QWidget*>{SpinEditScale, SpinEditWidth, SpinEditHeight,
                                                      SpinEditSpeed, CheckBoxStretch, SpinEditQuality,
                                                      LabelGifLoop, ComboBoxFrameCount, ComboBoxColor})
        w->setEnabled(loaded);
    CheckBoxStretchClick();
    for (QWidget* w : std::initializer_list<QWidget*>{BtnPreview, BtnWM})
        w->setEnabled(loaded);
}

} // namespace clipmint::legacy
