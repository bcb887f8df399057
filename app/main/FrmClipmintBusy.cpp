// The working controls' enabled states: while converting, and with or without a video.
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

namespace clipmint {

void TFrmClipmint::SetBusy(bool disabled) {
    PanelGif->SetEnabled(!disabled);
    PanelCut->SetEnabled(!disabled);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnPrvKeyFrame, BtnNextFrame, BtnNextKeyFrame,
                                                      TrackBarPlay, BtnOpen, BtnSave, BtnHelp, LabelPTS})
        w->setEnabled(!disabled);
}

void TFrmClipmint::SetVideoLoaded(bool loaded) {
    TFlagScope suppress(State.SuppressChange);
    SetBusy(!loaded);
    ImageWM->SetBackground(loaded ? QColor(Qt::white) : kFormColor);
    if (!loaded) {
        TrackBarPlay->SetPosition(0);
        TrackBarPlay->SetSelStart(0);
        TrackBarPlay->SetSelEnd(0);
        LabelStart->SetCaption(MsgText(&TMessages::MS_NAStr));
        LabelEnd->SetCaption(MsgText(&TMessages::MS_NAStr));
        BtnGoToStart->setEnabled(false);
        BtnGoToEnd->setEnabled(false);
    } else {
        // The clip panel gives its buttons back the states they had when it was disabled, which can be
        // from before the marks were cleared: the go-to buttons follow the marks themselves.
        UpdateGoToButtons();
    }
}

} // namespace clipmint
