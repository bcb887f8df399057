// The clip panel's length label.
#include "app/main/FrmClipmint.h"

namespace clipmint {

void TFrmClipmint::ShowClipLength() {
    LabelLen->SetCaption(MsgText(&TMessages::MS_Len) + QStringLiteral(": ") +
                         QString::fromStdString(FormatMediaTime(ClipLength(State.ClipStart, State.ClipEnd))));
}

} // namespace clipmint
