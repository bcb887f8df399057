/*
 * Finds and loads the window's language file, sets the Chinese font when that language is chosen,
 * and always fits the captions last, so they match the final texts and font.
 */
#include "app/language/WindowLanguage.h"

#include "app/core/Languages.h"
#include "platform/ui/CaptionFit.h"
#include "platform/ui/FormRelabel.h"

namespace clipmint {

void RelabelWindow(TForm& form, const QString& appDir, const QString& language, const QString& chineseFont) {
    const std::string file = FindLanguageFile(appDir.toStdString(), language.toStdString(), ".isl");
    if (!file.empty())
        LoadFormLanguage(form, QString::fromStdString(file));
    if (language == QStringLiteral("Chinese"))
        form.setFont(QFont(chineseFont, 9));
    FitCaptions(form);
}

} // namespace clipmint
