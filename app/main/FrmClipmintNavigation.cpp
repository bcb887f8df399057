// Navigation: scrubbing with the track bar, the step buttons and keys, seeking, and showing the
// picture the decoder holds.
#include <QImage>

#include "app/core/VideoNavigation.h"
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"
#include "platform/core/Geometry.h"

namespace clipmint {

// Each handler is wrapped by Handler, while the key handler goes through RunGuarded because it
// takes arguments. Clicking the empty picture opens a file, the same as the Open button. Clicks on
// the video panels, picture and time labels all move the focus to the track bar, so the arrow keys
// keep stepping.
void TFrmClipmint::BindVideoEvents() {
    BtnOpen->OnClick = Handler([this] { BtnOpenClick(); });
    ImageViewBk->OnClick = Handler([this] { BtnOpenClick(); });
    const TNotifyEvent focus = Handler([this] { PanelPlayBkClick(); });
    PanelVideo->OnClick = PanelViewBk->OnClick = PanelPlayBk->OnClick = focus;
    ImagePlay->OnClick = focus;
    LabelPTS->OnClick = LabelStart->OnClick = LabelEnd->OnClick = LabelLen->OnClick = focus;
    TrackBarPlay->OnChange = Handler([this] { TrackBarPlayChange(); });
    TrackBarPlay->OnKeyDown = [this](int key, Qt::KeyboardModifiers mods, bool& consumed) {
        // The reference capture lets TrackBarPlayKeyDown set the caller's consumed flag.
        RunGuarded([&] { TrackBarPlayKeyDown(key, mods, consumed); });
    };
    BtnPrvKeyFrame->OnClick = Handler([this] { BtnPrvKeyFrameClick(); });
    BtnNextFrame->OnClick = Handler([this] { BtnNextFrameClick(); });
    BtnNextKeyFrame->OnClick = Handler([this] { BtnNextKeyFrameClick(); });
    BtnSetStart->OnClick = Handler([this] { BtnSetStartClick(); });
    BtnSetEnd->OnClick = Handler([this] { BtnSetEndClick(); });
    BtnGoToStart->OnClick = Handler([this] { BtnGoToStartClick(); });
    BtnGoToEnd->OnClick = Handler([this] { BtnGoToEndClick(); });
    // The five size fields and both check boxes share one handler, so a change in any of them
    // reruns the whole size rule.
    const TNotifyEvent sizeRule = Handler([this] { SpinEditScaleChange(); });
    for (TSpinEdit* s : {SpinEditScale, SpinEditWidth, SpinEditHeight, SpinEditX, SpinEditY})
        s->OnChange = sizeRule;
    CheckBoxCustom->OnClick = CheckBoxStretch->OnClick = sizeRule;
    ComboBoxColor->OnChange = Handler([this] { ComboBoxColorChange(); });
}

// A fast seek returns FastSeek's result directly, with no progress and no message. An accurate
// seek reports progress only when showProgress is set. It shows the seek message on failure, and
// on an exception it shows the message before rethrowing.
bool TFrmClipmint::SeekTo(bool accurate, bool showMessage, int64_t target, bool showProgress) {
    if (!accurate)
        return FastSeek(Decoder(), target);
    const TSeekProgress progress{
        [this](int64_t total) { UpdateProgress(false, MsgText(&TMessages::MS_Process1), total, 0); },
        [this] { UpdateProgress(false, MsgText(&TMessages::MS_Process1), -1, -1); }};
    bool result = false;
    try {
        result = AccurateSeek(Decoder(), target, FrameDurationMs, showProgress ? &progress : nullptr);
    } catch (...) {
        if (showMessage)
            ShowMessageBox(&TMessages::MS_InfoSeek, &TMessages::MS_Info, TMsgIcon::Information);
        throw;
    }
    if (showMessage && !result)
        ShowMessageBox(&TMessages::MS_InfoSeek, &TMessages::MS_Info, TMsgIcon::Information);
    return result;
}

// When the decoder gives a negative time, CurrentPts keeps the last known time, so the label and
// thumb do not jump.
void TFrmClipmint::ShowCurrentFrame() {
    const TMediaTime now = Decoder().CurrentFrameTime();
    if (now >= 0)
        CurrentPts = now; // a missing time is negative
    LabelPTS->SetCaption(
        QString::fromStdString(FormatMediaTime(CurrentPts) + " / " + FormatMediaTime(Duration)));
    // During a sync the thumb is already being placed, so it is not moved again here.
    if (!TrackBarSync && Duration > 0)
        SyncTrackBar(CurrentPts);
    if (Decoder().RenderFrameToBitmap(FrameBitmap))
        DrawFrameFitted(FrameBitmap);
    PanelViewBk->show();
}

// The frame is fitted into PanelViewBk. PanelPlayBk and ImagePlay are only moved when the fitted
// size differs from theirs.
void TFrmClipmint::DrawFrameFitted(const TFrameBitmap& bitmap) {
    if (bitmap.IsEmpty())
        return;
    const TRect r = FitRect(TRect{0, 0, bitmap.Width(), bitmap.Height()},
                            TRect{0, 0, PanelViewBk->width(), PanelViewBk->height()});
    const int w = static_cast<int>(r.Width()), h = static_cast<int>(r.Height());
    if (w != PanelPlayBk->width() || h != PanelPlayBk->height() || w != ImagePlay->width() ||
        h != ImagePlay->height()) {
        PanelPlayBk->setGeometry(r.Left, r.Top, w, h);
        ImagePlay->setGeometry(0, 0, w, h);
    }
    // The QImage wraps the bitmap's pixels without copying them. scaled makes the copy that the
    // picture keeps.
    const QImage frame(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.RowBytes(),
                       QImage::Format_RGB32);
    ImagePlay->SetPicture(frame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void TFrmClipmint::StepNextFrame() {
    if (Decoder().Decode())
        ShowCurrentFrame();
}

void TFrmClipmint::StepNextKeyFrame() {
    if (Decoder().JumpToNextKeyFrame())
        ShowCurrentFrame();
}

void TFrmClipmint::StepPrevKeyFrame() {
    if (SeekPreviousKeyFrame(Decoder()))
        ShowCurrentFrame();
}

void TFrmClipmint::FocusTrackBar() {
    if (TrackBarPlay->isVisible() && TrackBarPlay->isEnabled())
        TrackBarPlay->setFocus();
}

// TFlagScope keeps TrackBarSync set during SetPosition, so the OnChange that SetPosition fires
// returns early in TrackBarPlayChange.
void TFrmClipmint::SyncTrackBar(int64_t time) {
    if (Duration <= 0)
        return;
    TFlagScope sync(TrackBarSync);
    TrackBarPlay->SetPosition(TrackPositionOfTime(time, Duration, TrackBarPlay->Max()));
}

void TFrmClipmint::BtnPrvKeyFrameClick() {
    // Stepping is ignored while the window is busy.
    if (Busy)
        return;
    StepPrevKeyFrame();
    FocusTrackBar();
}

void TFrmClipmint::BtnNextFrameClick() {
    if (Busy)
        return;
    StepNextFrame();
    FocusTrackBar();
}

void TFrmClipmint::BtnNextKeyFrameClick() {
    if (Busy)
        return;
    StepNextKeyFrame();
    FocusTrackBar();
}

void TFrmClipmint::TrackBarPlayKeyDown(int key, Qt::KeyboardModifiers shift, bool& consumed) {
    const bool shifted = shift.testFlag(Qt::ShiftModifier);
    // Right arrow steps one frame with Shift held and one key frame without it. It is handled only
    // while the key-frame button is enabled.
    if (key == Qt::Key_Right && BtnNextKeyFrame->isEnabled()) {
        consumed = true;
        (shifted ? BtnNextFrame : BtnNextKeyFrame)->Click();
    } else if (key == Qt::Key_Left && BtnPrvKeyFrame->isEnabled()) {
        consumed = true;
        if (!shifted)
            BtnPrvKeyFrame->Click();
    }
}

void TFrmClipmint::TrackBarPlayChange() {
    const int32_t position = TrackBarPlay->Position();
    // The handler returns early when TrackBarSync is set, which keeps the Finish guard's own
    // SetPosition from re-entering it.
    if (SuppressChange || TrackBarSync || !TrackBarPlay->isEnabled() || position == LastTrackPosition)
        return;
    TrackBarSync = true;
    // Whatever happens, the thumb snaps to the picture shown; without a time (a failed seek) that is
    // the picture of the current time.
    struct Finish {
        TFrmClipmint& f;
        ~Finish() {
            const TMediaTime now = f.Decoder().CurrentFrameTime();
            f.SyncTrackBar(now != kNoMediaTime ? now : f.CurrentPts);
            // The snapped position becomes the base that the next change is compared against.
            f.LastTrackPosition = f.TrackBarPlay->Position();
            f.TrackBarSync = false;
        }
    } finish{*this};
    // A move of one position decodes forward or steps back one frame. Any other move fast-seeks.
    // For example, with a last position of 40: 41 decodes, 39 steps back, and 60 seeks to the time
    // of 60.
    if (position == LastTrackPosition + 1) {
        if (Decoder().Decode())
            ShowCurrentFrame();
    } else if (position == LastTrackPosition - 1) {
        if (Decoder().BackOneFrame())
            ShowCurrentFrame();
    } else {
        SeekTo(false, false, TimeOfTrackPosition(position, TrackBarPlay->Max(), Duration), false);
        ShowCurrentFrame();
    }
}

void TFrmClipmint::PanelPlayBkClick() {
    FocusTrackBar();
}

} // namespace clipmint
