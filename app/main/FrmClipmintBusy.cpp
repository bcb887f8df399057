// The working controls' enabled states: while converting, and with or without a video.
#include "app/main/FrmClipmint.h"
#include "platform/core/FlagScope.h"

namespace clipmint {

void TFrmClipmint::SetBusy(bool disabled) {
    const TMainFormBase::TControls& shell = form_.Shell();
    PanelGif->SetEnabled(!disabled);
    shell.PanelCut->SetEnabled(!disabled);
    for (QWidget* w : std::initializer_list<QWidget*>{
             shell.BtnPrvKeyFrame, shell.BtnNextFrame, shell.BtnNextKeyFrame, shell.TrackBarPlay,
             shell.BtnOpen, shell.BtnSave, shell.BtnHelp, shell.LabelPTS})
        w->setEnabled(!disabled);
}

void TFrmClipmint::SetVideoLoaded(bool loaded) {
    TFlagScope suppress(form_.State.SuppressChange);
    SetBusy(!loaded);
    form_.ShowVideoLoaded(loaded);
}

void TFrmClipmint::SetWorkingControlsEnabled(bool enabled) {
    SetBusy(!enabled);
}

} // namespace clipmint
