#pragma once
// What the watermark dialog and the text-watermark editor need of the program around them, and the
// places where the two programs differ (how the background frame is built, the Chinese font, where
// the text design is kept).
#include <QString>
#include <functional>

#include "app/core/FrameBuilder.h"
#include "app/core/Messages.h"
#include "app/language/WindowLanguage.h"
#include "platform/ui/UiServices.h"

namespace clipmint {

struct TWatermarkSetup {
    IDialogs* Dialogs = nullptr;
    QString AppDir; // ending in a separator
    QString Language;
    const TMessages* Messages = nullptr;
    // The frame as it enters the GIF, before the watermark and the colour reduction.
    std::function<void(const TFrameBitmap&, TImageBitmap&, const TFrameGeometry&)> ScaleCrop =
        [](const TFrameBitmap& picture, TImageBitmap& frame, const TFrameGeometry& g) {
            ScaleCropFrame(picture, frame, g);
        };
    QString ChineseFont = kClipmintChineseFont;
    // The text-watermark design file, relative to AppDir.
    QString DesignFile = QStringLiteral("Temp/w.tmp");
};

} // namespace clipmint
