// The program's working controls: the options panel, with or without a video and while converting.
#include "app/main/FrmClipmint.h"

namespace clipmint {

void TFrmClipmint::SetVideoLoaded(bool loaded) {
    PanelGif->SetEnabled(loaded);
}

void TFrmClipmint::SetWorkingControlsEnabled(bool enabled) {
    PanelGif->SetEnabled(enabled);
}

} // namespace clipmint
