// Opening a video in Clipmint's window: the options following its size, or the message for a file that
// cannot be used.
#include "app/main/FrmClipmint.h"

namespace clipmint {

void TFrmClipmint::VideoOpened(const TVideoStreamInfo&) {
    shell_.Suppressed([this] { CheckBoxCustom->SetChecked(false); });
    SpinEditScaleChange();
}

void TFrmClipmint::VideoRefused() {
    shell_.ShowMessageBox(MsgText(&TMessages::MS_InfoFileErr), MsgText(&TMessages::MS_Error),
                          TMsgIcon::Error);
}

} // namespace clipmint
