#pragma once
// Relabelling the program's secondary windows (the preview, the watermark dialogs) in the interface
// language, as the main window relabels itself.
#include <QString>

#include "platform/ui/Form.h"

namespace clipmint {

// The font of each program's windows in the interface language "Chinese".
inline const QString kClipmintChineseFont = QString::fromUtf8("微软雅黑");
inline const QString kLegacyChineseFont = QString::fromUtf8("宋体");

// The watermark position label's text.
inline QString WatermarkPositionText(int x, int y) {
    return QStringLiteral("X: %1  Y: %2").arg(x).arg(y);
}

// Relabels the window from the language's file in appDir's Languages folder (nothing when there is
// none); for the interface language "Chinese" the window's font becomes 9 pt of chineseFont. Then the
// captions are fitted to their texts (CaptionFit.h).
void RelabelWindow(TForm& form, const QString& appDir, const QString& language, const QString& chineseFont);

} // namespace clipmint
