// The clip panel's length label.
#include "app/main/FrmClipmint.h"

namespace clipmint {

void TFrmClipmint::ShowClipLength() {
    // Without marks (after another video was opened) there is no length to show.
    if (!ClipMarked(State.ClipStart, State.ClipEnd)) {
        LabelLen->SetCaption(MsgText(&TMessages::MS_NAStr));
        return;
    }
    LabelLen->SetCaption(MsgText(&TMessages::MS_Len) + QStringLiteral(": ") +
                         QString::fromStdString(FormatMediaTime(ClipLength(State.ClipStart, State.ClipEnd))));
}

} // namespace clipmint
