#pragma once
// Relabelling the program's secondary windows (the preview, the watermark dialogs) in the interface
// language, as the main window relabels itself.
#include <QString>

#include "platform/ui/Form.h"

namespace clipmint {

// Relabels the window from the language's file in appDir's Languages folder (nothing when there is
// none); for the interface language "Chinese" the window's font becomes 9 pt of chineseFont.
void RelabelWindow(TForm& form, const QString& appDir, const QString& language, const QString& chineseFont);

} // namespace clipmint
