// The working controls' enabled states: while converting, and with or without a video.
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

namespace clipmint {

void TFrmClipmint::SetBusy(bool disabled) {
    PanelGif->SetEnabled(!disabled);
    Shell().PanelCut->SetEnabled(!disabled);
    for (QWidget* w : std::initializer_list<QWidget*>{
             Shell().BtnPrvKeyFrame, Shell().BtnNextFrame, Shell().BtnNextKeyFrame, Shell().TrackBarPlay,
             Shell().BtnOpen, Shell().BtnSave, Shell().BtnHelp, Shell().LabelPTS})
        w->setEnabled(!disabled);
}

void TFrmClipmint::SetVideoLoaded(bool loaded) {
    TFlagScope suppress(State.SuppressChange);
    SetBusy(!loaded);
    ShowVideoLoaded(loaded);
}

void TFrmClipmint::SetWorkingControlsEnabled(bool enabled) {
    SetBusy(!enabled);
}

} // namespace clipmint
