/*
 * Lets a language file relabel a form's controls: each setter finds the named component on the
 * form, an empty name meaning the form itself, converts the strings to QString and hands the work
 * to the ui layer's property functions. PropertyKind translates the ui layer's kind of a property
 * into the relabel interface's kind, and nullopt means the property cannot be set. RelabelWindow
 * looks up the language's .isl file, loads the section named after the form's object name, and
 * then changes the font for the Chinese interface.
 */
#include "app/FormRelabel.h"

#include "app/Languages.h"
#include "platform/ui/Properties.h"

namespace clipmint {

QObject* TFormRelabelTarget::Find(const std::string& component) const {
    if (component.empty())
        return &form_;
    return form_.FindComponent(QString::fromStdString(component));
}

std::optional<TPropertyKind> TFormRelabelTarget::PropertyKind(const std::string& component,
                                                              const std::string& property) {
    // Find returns whatever the form's lookup gives for the name, and the ui layer decides the
    // kind of that object and property.
    switch (ControlPropertyKind(Find(component), QString::fromStdString(property))) {
    case TControlPropertyKind::None:
        return std::nullopt;
    case TControlPropertyKind::Integer:
        return TPropertyKind::Integer;
    case TControlPropertyKind::Text:
        return TPropertyKind::Text;
    case TControlPropertyKind::Strings:
        return TPropertyKind::Strings;
    case TControlPropertyKind::Other:
        return TPropertyKind::Other;
    }
    // This is reached only when the ui layer's kind holds a value outside the listed cases, which
    // is treated as a property that cannot be set.
    return std::nullopt;
}

void TFormRelabelTarget::SetIntegerProperty(const std::string& component, const std::string& property,
                                            int32_t value) {
    clipmint::SetIntegerProperty(Find(component), QString::fromStdString(property), value);
}

void TFormRelabelTarget::SetTextProperty(const std::string& component, const std::string& property,
                                         const std::string& value) {
    clipmint::SetTextProperty(Find(component), QString::fromStdString(property),
                              QString::fromStdString(value));
}

void TFormRelabelTarget::SetStringsProperty(const std::string& component, const std::string& property,
                                            const std::vector<std::string>& lines) {
    QStringList list;
    // The lines keep their order, and each one becomes one entry of the list.
    for (const std::string& l : lines)
        list << QString::fromStdString(l);
    clipmint::SetStringsProperty(Find(component), QString::fromStdString(property), list);
}

bool LoadFormLanguage(TForm& form, const QString& fileName) {
    TFormRelabelTarget target(form);
    return LoadFormLanguage(target, form.objectName().toStdString(), fileName.toStdString());
}

void RelabelWindow(TForm& form, const QString& appDir, const QString& language, const QString& chineseFont) {
    const std::string file = FindLanguageFile(appDir.toStdString(), language.toStdString(), ".isl");
    // An empty path means no file was found for the language, so the labels stay as they are; the
    // font step below runs either way.
    if (!file.empty())
        LoadFormLanguage(form, QString::fromStdString(file));
    if (language == QStringLiteral("Chinese"))
        form.setFont(QFont(chineseFont, 9));
}

} // namespace clipmint
