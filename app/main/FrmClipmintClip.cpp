// The clip marks: setting the start and end on the picture shown, and seeking back to them.
#include "app/main/FrmClipmint.h"

namespace clipmint {

namespace {

QString TimeText(TMediaTime t) {
    return QString::fromStdString(FormatMediaTime(t));
}

} // namespace

void TFrmClipmint::UpdateGoToButtons() {
    BtnGoToStart->setEnabled(ClipStartSet(ClipStart));
    BtnGoToEnd->setEnabled(ClipEndSet(ClipEnd));
}

void TFrmClipmint::ShowClipMarks(bool start, bool end) {
    const int32_t position = TrackBarPlay->Position();
    if (start) {
        TrackBarPlay->SetSelStart(position);
        LabelStart->SetCaption(TimeText(ClipStart));
    }
    if (end) {
        TrackBarPlay->SetSelEnd(position);
        LabelEnd->SetCaption(TimeText(ClipEnd));
    }
    UpdateGoToButtons();
    LabelLen->SetCaption(MsgText(&TMessages::MS_Len) + QStringLiteral(": ") +
                         TimeText(ClipLength(ClipStart, ClipEnd)));
    FocusTrackBar();
}

void TFrmClipmint::BtnSetStartClick() {
    if (Busy)
        return;
    const bool endMoved = SetClipStart(ClipStart, ClipEnd, CurrentPts);
    ShowClipMarks(true, endMoved);
}

void TFrmClipmint::BtnSetEndClick() {
    if (Busy)
        return;
    const bool startMoved = SetClipEnd(ClipStart, ClipEnd, CurrentPts);
    ShowClipMarks(startMoved, true);
}

void TFrmClipmint::GoToMark(int64_t mark) {
    SeekTo(true, true, mark, false);
    ShowCurrentFrame();
    FocusTrackBar();
}

void TFrmClipmint::BtnGoToStartClick() {
    if (!Busy && ClipStartSet(ClipStart))
        GoToMark(ClipStart);
}

void TFrmClipmint::BtnGoToEndClick() {
    if (!Busy && ClipEndSet(ClipEnd))
        GoToMark(ClipEnd);
}

} // namespace clipmint
