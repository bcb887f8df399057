// The shared main window's video: opening and closing, navigation and seeking, the clip marks, the
// progress panel and the watermark thumbnail.
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/core/ClipMarks.h"
#include "app/core/VideoFile.h"
#include "app/core/VideoNavigation.h"
#include "app/shell/MainFormBase.h"
#include "app/watermark/FrmWaterMark.h"
#include "platform/core/FlagScope.h"
#include "platform/core/Geometry.h"
#include "platform/core/Numeric.h"
#include "platform/views/Chessboard.h"

namespace clipmint {

namespace {

QString TimeText(TMediaTime t) {
    return QString::fromStdString(FormatMediaTime(t));
}

// The rounded track scale: positions and times in doubles, rounded halves to even.
int32_t RoundedPositionOfTime(TMediaTime time, TMediaTime duration, int32_t max) {
    const double p = static_cast<double>(max) * static_cast<double>(time) / static_cast<double>(duration);
    return std::min<int32_t>(max, Round32(p));
}

TMediaTime RoundedTimeOfPosition(int32_t position, int32_t max, TMediaTime duration) {
    if (max <= 0)
        return 0;
    return Round(static_cast<double>(position) / max * static_cast<double>(duration));
}

// The watermark as a picture for the thumbnail view, with its alpha plane.
QImage ToQImage(const TImageBitmap& bmp) {
    QImage img(bmp.Width(), bmp.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < bmp.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < bmp.Width(); ++x) {
            const TBGR c = bmp.Pixel(x, y);
            row[x] = qRgba(c.r, c.g, c.b, bmp.HasAlphaChannel() ? bmp.Alpha(x, y) : 255);
        }
    }
    return img;
}

} // namespace

// ---- opening and closing

void TMainFormBase::BtnOpenClick() {
    if (State.Busy)
        return;
    // The libraries are loaded on the first Open, before the dialog; a failure is tried again next time.
    if (!FFEncoder->CodecLibrariesLoaded() &&
        !FFEncoder->LoadCodecLibraries(QFile::encodeName(appDir_ + "LibAV").toStdString())) {
        ShowMessageBox(program_->ShellText(TShellText::LibraryFailed), program_->ShellText(TShellText::Error),
                       TMsgIcon::Error);
        return;
    }
    if (!ui_.OpenDialogVideo->Execute(Dialogs(), this))
        return;
    Application::ProcessMessages();
    OpenVideo(ui_.OpenDialogVideo->FileName());
}

int32_t TMainFormBase::OpenVideo(const QString& fileName) {
    const int32_t kind = ProbeFile(fileName);
    State.VideoWidth = State.VideoHeight = -1;
    State.FrameDurationMs = -1.0;
    program_->ShowVideoInfo(true);
    if (kind != kFileVideo) {
        Decoder().CloseMediaFile();
        program_->VideoRefused();
        return kind;
    }
    TVideoStreamInfo video;
    Decoder().DescribeVideoStream(video);
    OpenedVideo(video);
    return kind;
}

void TMainFormBase::OpenedVideo(const TVideoStreamInfo& video) {
    State.VideoWidth = video.Width;
    State.VideoHeight = video.Height;
    State.FrameDurationMs = FrameDurationOfRate(video.FrameRateNum, video.FrameRateDen);
    program_->ShowVideoInfo(false);
    // The file's kind (ClassifyOpenedFile) guarantees a video stream of pictures to step through and a
    // known duration: still pictures, sound and files of unknown length are refused before this.
    TFileInfo file;
    Decoder().DescribeFile(file);
    SetVideoLoaded(true);
    State.Duration = file.Duration;
    StepNextFrame();
    program_->VideoOpened(video);
    FocusTrackBar();
}

int32_t TMainFormBase::ProbeFile(const QString& fileName) {
    CloseVideo();
    if (!Decoder().OpenMediaFile(QFile::encodeName(fileName).toStdString())) {
        Decoder().CloseMediaFile();
        return kFileUnreadable;
    }
    return ClassifyOpenedFile(Decoder());
}

void TMainFormBase::CloseVideo() {
    ForgetTrackRest();
    Decoder().CloseMediaFile();
    FrameBitmap = TFrameBitmap();
    QImage empty(ui_.ImagePlay->size(), QImage::Format_RGB32);
    empty.fill(QColor(166, 202, 240)); // sky blue
    ui_.ImagePlay->SetPicture(empty);
    ui_.PanelViewBk->hide();
    State.ForgetVideo();
    SetVideoLoaded(false);
    ShowClipLength();
    ui_.LabelPTS->SetCaption(TimeLabelText());
}

QString TMainFormBase::TimeLabelText() const {
    if (!layout_.timeWithDuration)
        return TimeText(State.CurrentPts);
    return TimeText(State.CurrentPts) + QStringLiteral(" / ") + TimeText(State.Duration);
}

void TMainFormBase::SetVideoLoaded(bool loaded) {
    TFlagScope suppress(State.SuppressChange);
    videoLoaded_ = loaded;
    program_->SetVideoLoaded(loaded);
    EnableSharedControls();
    ui_.ImageWM->setEnabled(loaded);
    // With a video the thumbnail stands on the chessboard the preview shows, which a picture of any
    // colour stands out from.
    ui_.ImageWM->SetBackground(loaded ? ChessboardBrush() : QBrush(kFormColor));
    if (!loaded) {
        ui_.TrackBarPlay->SetPosition(0);
        ui_.TrackBarPlay->SetSelStart(0);
        ui_.TrackBarPlay->SetSelEnd(0);
        ui_.LabelStart->SetCaption(program_->ShellText(TShellText::NotAvailable));
        ui_.LabelEnd->SetCaption(program_->ShellText(TShellText::NotAvailable));
        ui_.BtnGoToStart->setEnabled(false);
        ui_.BtnGoToEnd->setEnabled(false);
    } else {
        // A panel gives its buttons back the states they had when it was disabled, which can be from
        // before the marks were cleared: the go-to buttons follow the marks themselves.
        UpdateGoToButtons();
    }
}

void TMainFormBase::EnableSharedControls() {
    const bool working = !(State.Busy && layout_.busyDisablesControls);
    const bool video = videoLoaded_ && working;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.TrackBarPlay, ui_.LabelPTS, ui_.BtnPrvKeyFrame,
                                                      ui_.BtnNextFrame, ui_.BtnNextKeyFrame})
        w->setEnabled(video);
    if (ui_.PanelCut) {
        ui_.PanelCut->SetEnabled(video);
    } else {
        for (QWidget* w :
             std::initializer_list<QWidget*>{ui_.BtnSetStart, ui_.BtnSetEnd, ui_.LabelStart, ui_.LabelEnd})
            w->setEnabled(video);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.BtnOpen, ui_.BtnSave, ui_.BtnHelp})
        w->setEnabled(working);
}

void TMainFormBase::SetTrackRange(int32_t max, int32_t pageSize, int32_t position) {
    TTrackBar* track = ui_.TrackBarPlay;
    const bool enabled = track->isEnabled();
    track->setEnabled(false);
    {
        TFlagScope suppress(State.SuppressChange);
        track->SetMax(max);
        track->setPageStep(pageSize);
        track->SetPosition(position);
    }
    State.LastTrackPosition = track->Position();
    track->setEnabled(enabled);
}

void TMainFormBase::Suppressed(const std::function<void()>& change) {
    TFlagScope suppress(State.SuppressChange);
    change();
}

// ---- navigation and seeking

bool TMainFormBase::SeekTo(bool accurate, bool showMessage, int64_t target, bool showProgress) {
    if (!accurate)
        return FastSeek(Decoder(), target);
    const TSeekProgress progress{
        [this](int64_t total) { UpdateProgress(false, program_->ShellText(TShellText::Locating), total, 0); },
        [this] { UpdateProgress(false, program_->ShellText(TShellText::Locating), -1, -1); }};
    const auto failed = [&] {
        if (showMessage)
            ShowMessageBox(program_->ShellText(TShellText::SeekFailed), program_->ShellText(TShellText::Info),
                           TMsgIcon::Information);
    };
    bool result = false;
    try {
        result = AccurateSeek(Decoder(), target, State.FrameDurationMs, showProgress ? &progress : nullptr);
    } catch (...) {
        failed();
        throw;
    }
    if (!result)
        failed();
    return result;
}

void TMainFormBase::ShowCurrentFrame() {
    const TMediaTime now = Decoder().CurrentFrameTime();
    if (now >= 0)
        State.CurrentPts = now; // a missing time is negative
    ui_.LabelPTS->SetCaption(TimeLabelText());
    if (!State.TrackBarSync && State.Duration > 0)
        SyncTrackBar(State.CurrentPts);
    if (Decoder().RenderFrameToBitmap(FrameBitmap))
        DrawFrameFitted(FrameBitmap);
    ui_.PanelViewBk->show();
}

void TMainFormBase::DrawFrameFitted(const TFrameBitmap& bitmap) {
    if (bitmap.IsEmpty())
        return;
    const TRect r = FitRect(TRect{0, 0, bitmap.Width(), bitmap.Height()},
                            TRect{0, 0, ui_.PanelViewBk->width(), ui_.PanelViewBk->height()});
    const int w = static_cast<int>(r.Width()), h = static_cast<int>(r.Height());
    if (w != ui_.PanelPlayBk->width() || h != ui_.PanelPlayBk->height() || w != ui_.ImagePlay->width() ||
        h != ui_.ImagePlay->height()) {
        ui_.PanelPlayBk->setGeometry(r.Left, r.Top, w, h);
        ui_.ImagePlay->setGeometry(0, 0, w, h);
    }
    const QImage frame(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.RowBytes(),
                       QImage::Format_RGB32);
    ui_.ImagePlay->SetPicture(frame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void TMainFormBase::StepNextFrame() {
    SettleTrackBar();
    if (Decoder().Decode())
        ShowCurrentFrame();
}

void TMainFormBase::StepNextKeyFrame() {
    SettleTrackBar();
    if (Decoder().JumpToNextKeyFrame())
        ShowCurrentFrame();
}

void TMainFormBase::StepPrevKeyFrame() {
    SettleTrackBar();
    if (SeekPreviousKeyFrame(Decoder()))
        ShowCurrentFrame();
}

void TMainFormBase::FocusTrackBar() {
    if (ui_.TrackBarPlay->isVisible() && ui_.TrackBarPlay->isEnabled())
        ui_.TrackBarPlay->setFocus();
}

void TMainFormBase::SyncTrackBar(int64_t time) {
    if (State.Duration <= 0)
        return;
    TFlagScope sync(State.TrackBarSync);
    ui_.TrackBarPlay->SetPosition(TrackPosition(time));
}

int32_t TMainFormBase::TrackPosition(TMediaTime time) const {
    if (layout_.roundedTrack)
        return RoundedPositionOfTime(time, State.Duration, ui_.TrackBarPlay->Max());
    return TrackPositionOfTime(time, State.Duration, ui_.TrackBarPlay->Max());
}

void TMainFormBase::BtnPrvKeyFrameClick() {
    if (State.Busy)
        return;
    StepPrevKeyFrame();
    FocusTrackBar();
}

void TMainFormBase::BtnNextFrameClick() {
    if (State.Busy)
        return;
    StepNextFrame();
    FocusTrackBar();
}

void TMainFormBase::BtnNextKeyFrameClick() {
    if (State.Busy)
        return;
    StepNextKeyFrame();
    FocusTrackBar();
}

void TMainFormBase::TrackBarPlayKeyDown(int key, Qt::KeyboardModifiers shift, bool& consumed) {
    const bool shifted = shift.testFlag(Qt::ShiftModifier);
    if (key == Qt::Key_Right && ui_.BtnNextKeyFrame->isEnabled()) {
        consumed = true;
        (shifted ? ui_.BtnNextFrame : ui_.BtnNextKeyFrame)->Click();
    } else if (key == Qt::Key_Left && ui_.BtnPrvKeyFrame->isEnabled()) {
        consumed = true;
        if (!shifted)
            ui_.BtnPrvKeyFrame->Click();
    } else if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
        consumed = true;
        ui_.TrackBarPlay->SetPosition(PagedTrackPosition(key == Qt::Key_PageDown));
    }
}

int32_t TMainFormBase::PagedTrackPosition(bool forward) const {
    const TTrackBar* track = ui_.TrackBarPlay;
    const int32_t position = track->Position();
    const int64_t page = forward ? int64_t{track->pageStep()} : -int64_t{track->pageStep()};
    const auto paged = static_cast<int32_t>(std::clamp<int64_t>(position + page, track->Min(), track->Max()));
    if (State.Duration <= 0 || State.FrameDurationMs <= 0)
        return paged;
    // A page can be less than a picture (a short video, or a language's wide range), or lie wholly before
    // the first picture (a range below 0). A seek lands on the first picture at or after its target.
    // Once the thumb has come to rest, the picture shown is the one it stands for: half a picture on
    // comes to the next one, a picture and a half back to the previous one (the halves take up times
    // rounded in the file). While it settles, the picture it stands for is the first at or after its
    // place: a picture's time on or back from there comes to the one next to it.
    const double picture = State.FrameDurationMs * 1000.0;
    const bool settled = restPosition_ < 0;
    const TMediaTime from =
        settled ? State.CurrentPts
                : std::clamp<TMediaTime>(TrackTarget(position), 0,
                                         std::max<TMediaTime>(0, State.Duration - Round(picture)));
    TMediaTime target =
        from + Round(forward ? (settled ? picture / 2 : picture) : (settled ? -picture * 3 / 2 : -picture));
    // No picture there: the page as it is. Back from the first picture (time 0 or less) there is none;
    // back from any other the first picture is as far as it goes.
    if (forward ? target >= State.Duration : from <= 0)
        return paged;
    target = std::max<TMediaTime>(target, 0);
    // The nearest position whose target reaches that far.
    int32_t q = std::clamp(TrackPosition(target), track->Min(), track->Max());
    if (forward) {
        while (q < track->Max() && TrackTarget(q) < target)
            ++q;
        while (q > track->Min() && TrackTarget(q - 1) >= target)
            --q;
        return std::max(paged, q);
    }
    while (q > track->Min() && TrackTarget(q) > target)
        --q;
    while (q < track->Max() && TrackTarget(q + 1) <= target)
        ++q;
    return std::min(paged, q);
}

void TMainFormBase::TrackBarPlayChange() {
    if (State.SuppressChange || State.Busy)
        return;
    const int32_t position = ui_.TrackBarPlay->Position();
    if (State.TrackBarSync || !ui_.TrackBarPlay->isEnabled() || position == State.LastTrackPosition)
        return;
    RunTrackMove(position,
                 [&] { MoveToTrackPosition(position, State.LastTrackPosition, TrackTarget(position)); });
}

void TMainFormBase::RunTrackMove(int32_t position, const std::function<void()>& move) {
    State.TrackBarSync = true;
    struct Finish {
        TMainFormBase& f;
        int32_t position;
        ~Finish() { f.EndTrackMove(position); }
    } finish{*this, position};
    move();
}

TMediaTime TMainFormBase::TrackTarget(int32_t position) const {
    if (layout_.roundedTrack)
        return RoundedTimeOfPosition(position, ui_.TrackBarPlay->Max(), State.Duration);
    return TimeOfTrackPosition(position, ui_.TrackBarPlay->Max(), State.Duration);
}

void TMainFormBase::EndTrackMove(int32_t position) {
    // The thumb stays where the user put it: always with the rounded scale, and while it settles (a
    // held key goes on from there, not from the key frame shown).
    if (layout_.roundedTrack || (restPosition_ >= 0 && !ui_.TrackBarPlay->Dragging())) {
        State.LastTrackPosition = position;
        State.TrackBarSync = false;
        return;
    }
    // The thumb snaps to the picture shown; without a time (a failed seek) that is the picture of the
    // current time.
    const TMediaTime now = Decoder().CurrentFrameTime();
    SyncTrackBar(now != kNoMediaTime ? now : State.CurrentPts);
    State.LastTrackPosition = ui_.TrackBarPlay->Position();
    State.TrackBarSync = false;
}

void TMainFormBase::MoveToTrackPosition(int32_t position, int32_t lastPosition, TMediaTime target) {
    // One position on or back from the exact picture of the last position is one picture on or back.
    // The step is taken in 64 bits, so that neither end of the track bar's range overflows it.
    const bool exact = restPosition_ < 0;
    const int64_t step = int64_t{position} - lastPosition;
    if (exact && step == 1) {
        if (Decoder().Decode())
            ShowCurrentFrame();
        return;
    }
    if (exact && step == -1) {
        if (Decoder().BackOneFrame())
            ShowCurrentFrame();
        return;
    }
    // Any other move shows a key frame near the place at once; the picture at the place is decoded
    // once the thumb comes to rest: when the mouse lets go of it, or when no click, key or wheel step
    // has moved it for the settle time. A held key so never leaves exact seeks queued behind it.
    SeekTo(false, false, target, false);
    ShowCurrentFrame();
    restPosition_ = position;
    if (ui_.TrackBarPlay->Dragging())
        trackSettle_.stop();
    else
        trackSettle_.start();
}

void TMainFormBase::TrackBarPlayRelease() {
    if (restPosition_ < 0)
        return;
    // The thumb may have snapped to the key frame shown, so the place to show is where the mouse let
    // go of it, not the last position asked for.
    restPosition_ = ui_.TrackBarPlay->ReleasePosition();
    trackSettle_.start();
}

void TMainFormBase::SettleTrackBar() {
    if (restPosition_ < 0 || ui_.TrackBarPlay->Dragging())
        return;
    const int32_t position = restPosition_;
    ForgetTrackRest();
    if (State.Busy || State.SuppressChange || State.TrackBarSync || !ui_.TrackBarPlay->isEnabled())
        return;
    RunTrackMove(position, [&] {
        SeekTo(true, false, TrackTarget(position), false);
        ShowCurrentFrame();
    });
}

void TMainFormBase::ForgetTrackRest() {
    restPosition_ = -1;
    trackSettle_.stop();
}

void TMainFormBase::PanelPlayBkClick() {
    FocusTrackBar();
}

// ---- clip marks

void TMainFormBase::UpdateGoToButtons() {
    ui_.BtnGoToStart->setEnabled(ClipStartSet(State.ClipStart));
    ui_.BtnGoToEnd->setEnabled(ClipEndSet(State.ClipEnd));
}

void TMainFormBase::ShowClipMarks(bool start, bool end) {
    const int32_t position = ui_.TrackBarPlay->Position();
    if (start) {
        ui_.TrackBarPlay->SetSelStart(position);
        ui_.LabelStart->SetCaption(TimeText(State.ClipStart));
    }
    if (end) {
        ui_.TrackBarPlay->SetSelEnd(position);
        ui_.LabelEnd->SetCaption(TimeText(State.ClipEnd));
    }
    UpdateGoToButtons();
    ShowClipLength();
    FocusTrackBar();
}

void TMainFormBase::BtnSetStartClick() {
    if (State.Busy)
        return;
    SettleTrackBar();
    const bool endMoved = State.MarkStart();
    ShowClipMarks(true, endMoved);
}

void TMainFormBase::BtnSetEndClick() {
    if (State.Busy)
        return;
    SettleTrackBar();
    const bool startMoved = State.MarkEnd();
    ShowClipMarks(startMoved, true);
}

void TMainFormBase::ShowClipLength() {
    if (!ui_.LabelLen)
        return;
    // Without marks (after another video was opened) there is no length to show.
    if (!ClipMarked(State.ClipStart, State.ClipEnd)) {
        ui_.LabelLen->SetCaption(program_->ShellText(TShellText::NotAvailable));
        return;
    }
    ui_.LabelLen->SetCaption(program_->ShellText(TShellText::ClipLength) + QStringLiteral(": ") +
                             TimeText(ClipLength(State.ClipStart, State.ClipEnd)));
}

void TMainFormBase::GoToMark(int64_t mark) {
    ForgetTrackRest();
    SeekTo(true, true, mark, false);
    ShowCurrentFrame();
    FocusTrackBar();
}

void TMainFormBase::BtnGoToStartClick() {
    if (!State.Busy && ClipStartSet(State.ClipStart))
        GoToMark(State.ClipStart);
}

void TMainFormBase::BtnGoToEndClick() {
    if (!State.Busy && ClipEndSet(State.ClipEnd))
        GoToMark(State.ClipEnd);
}

// ---- saving

void TMainFormBase::BtnSaveClick() {
    if (State.Busy)
        return;
    if (!ui_.TrackBarPlay->isEnabled()) {
        ShowMessageBox(program_->ShellText(TShellText::OpenFileFirst), program_->ShellText(TShellText::Info),
                       TMsgIcon::Information);
        return;
    }
    // The marks themselves, not the labels' texts: a language switch changes what "not set" reads.
    if (!IsClipMarked()) {
        ShowMessageBox(program_->ShellText(TShellText::SetClipFirst), program_->ShellText(TShellText::Info),
                       TMsgIcon::Information);
        return;
    }
    program_->SaveGif();
}

bool TMainFormBase::TConversionHost::SeekToClipStart(TMediaTime target) {
    return form_.SeekTo(true, true, target, true);
}

void TMainFormBase::TConversionHost::UpdateProgress(bool showCancel, TConversionStage stage, int64_t total,
                                                    int64_t done) {
    TShellText text = TShellText::Locating;
    switch (stage) {
    case TConversionStage::Locating:
        break;
    case TConversionStage::Processing:
        text = TShellText::Processing;
        break;
    case TConversionStage::Compressing:
        text = TShellText::Compressing;
        break;
    case TConversionStage::Saving:
        text = TShellText::Saving;
        break;
    }
    form_.UpdateProgress(showCancel, form_.program_->ShellText(text), total, done);
}

bool TMainFormBase::TConversionHost::CancelRequested() {
    return form_.State.CancelRequested;
}

void TMainFormBase::TConversionHost::GifProgress(TProgressStage stage, int percentDone) {
    form_.GifProgress(stage, percentDone);
}

// ---- the busy time of a conversion

void TMainFormBase::RunBusy(const std::function<void()>& work) {
    ForgetTrackRest();
    State.Busy = true;
    State.CancelRequested = false;
    std::exception_ptr failure;
    try {
        program_->SetWorkingControlsEnabled(false);
        EnableSharedControls();
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    State.Busy = false;
    try {
        program_->SetWorkingControlsEnabled(true);
        EnableSharedControls();
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    try {
        HideProgressPanel();
        ShowCurrentFrame();
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// ---- the progress panel

void TMainFormBase::ShowProgressPanel(bool showCancel, const QString& text, int64_t total, int64_t done) {
    ui_.PanelState->show();
    ui_.PanelState->raise();
    UpdateProgress(showCancel, text, total, done);
}

void TMainFormBase::UpdateProgress(bool showCancel, const QString& text, int64_t total, int64_t done) {
    if (total > 0) {
        ui_.RzProgressBar1->SetTotalParts(total);
        ui_.RzProgressBar1->SetPartsComplete(0);
    }
    if (done >= 0)
        ui_.RzProgressBar1->SetPartsComplete(std::min(done, ui_.RzProgressBar1->TotalParts()));
    else
        ui_.RzProgressBar1->SetPartsComplete(
            std::min(ui_.RzProgressBar1->PartsComplete() + 1, ui_.RzProgressBar1->TotalParts()));
    ui_.BtnCancel->setVisible(showCancel);
    ui_.LabelWait->SetCaption(text);
    Application::ProcessMessages();
}

void TMainFormBase::HideProgressPanel() {
    ui_.PanelState->hide();
    Application::ProcessMessages();
}

void TMainFormBase::GifProgress(TProgressStage stage, int percentDone) {
    switch (stage) {
    case TProgressStage::psStarting:
        ui_.RzProgressBar1->SetPartsComplete(0);
        ui_.RzProgressBar1->SetTotalParts(100);
        break;
    case TProgressStage::psRunning:
        ui_.RzProgressBar1->SetPartsComplete(std::clamp(percentDone, 0, 100));
        break;
    case TProgressStage::psEnding:
        ui_.RzProgressBar1->SetPartsComplete(100);
        break;
    }
}

void TMainFormBase::BtnCancelClick() {
    const TMsgResult answer = Dialogs().MessageBox(this, program_->ShellText(TShellText::CancelQuestion),
                                                   program_->ShellText(TShellText::Info), TMsgIcon::Question,
                                                   TMsgButtons::YesNo, TMsgResult::Yes);
    if (answer == TMsgResult::Yes)
        State.CancelRequested = true;
}

// ---- the watermark thumbnail

void TMainFormBase::ClearWatermark() {
    WatermarkBitmap.Allocate(1, 1, TIEPixelFormat::ie24RGB);
    WatermarkBitmap.SetPixel(0, 0,
                             TBGR{static_cast<uint8_t>(kFormColor.blue()),
                                  static_cast<uint8_t>(kFormColor.green()),
                                  static_cast<uint8_t>(kFormColor.red())});
    RefreshWatermarkView();
}

void TMainFormBase::LoadWatermarkPicture(const std::string& path) {
    TImageBitmap loaded;
    if (LoadWatermarkFile(path, loaded)) {
        WatermarkBitmap = std::move(loaded);
        RefreshWatermarkView();
    }
}

void TMainFormBase::ShowEditedWatermark(bool keep) {
    if (keep)
        RefreshWatermarkView();
    else
        ClearWatermark();
}

void TMainFormBase::ShowPreview(TPreviewHolder& preview, const QString& caption,
                                const TPreviewOptions& options, std::function<void()> refresh,
                                const TPreviewProfile& profile) {
    SettleTrackBar();
    TPreviewSetup setup;
    setup.Dialogs = &Dialogs();
    setup.Owner = this;
    setup.AppDir = appDir_;
    setup.Language = CurrentLanguage;
    setup.Refresh = std::move(refresh);
    setup.Picture = [this]() -> const TFrameBitmap& { return FrameBitmap; };
    setup.Watermark = [this]() -> const TImageBitmap& { return WatermarkBitmap; };
    setup.Profile = profile;
    preview.Show(setup, caption, x() + width() + 6, y() + 36, options);
}

bool TMainFormBase::RunWatermarkDialog(TWatermarkSetup setup, const QString& caption,
                                       const TFrameGeometry& geometry) {
    SettleTrackBar();
    setup.Dialogs = &Dialogs();
    setup.AppDir = appDir_;
    setup.Language = CurrentLanguage;
    return EditWatermark(setup, caption, FrameBitmap, WatermarkBitmap, geometry, State.WMPosX, State.WMPosY);
}

void TMainFormBase::RefreshWatermarkView() {
    ui_.ImageWM->SetPicture(HasWatermark() ? ToQImage(WatermarkBitmap) : QImage());
}

} // namespace clipmint
