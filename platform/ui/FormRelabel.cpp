/*
 * Adapts a TForm to the relabel target interface. Each request names a component and a property as
 * std::string, which are converted to QString and passed to the ui property setters. Those setters
 * do nothing for a property of another kind or for a null component. An empty component name
 * addresses the form itself.
 */
#include "platform/ui/FormRelabel.h"

#include "platform/ui/Properties.h"

namespace clipmint {

QObject* TFormRelabelTarget::Find(const std::string& component) const {
    if (component.empty())
        return &form_;
    // Goes through FindComponent, so matching ignores case and sees only this form's own
    // components; an unknown name gives null, which the property calls treat as None.
    return form_.FindComponent(QString::fromStdString(component));
}

TPropertyKind TFormRelabelTarget::PropertyKind(const std::string& component, const std::string& property) {
    return ControlPropertyKind(Find(component), QString::fromStdString(property));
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
    // Each line is converted separately, keeping the order and any empty lines.
    for (const std::string& l : lines)
        list << QString::fromStdString(l);
    clipmint::SetStringsProperty(Find(component), QString::fromStdString(property), list);
}

bool LoadFormLanguage(TForm& form, const QString& fileName) {
    TFormRelabelTarget target(form);
    // The form's object name picks its section of the language file.
    return LoadFormLanguage(target, form.objectName().toStdString(), fileName.toStdString());
}

} // namespace clipmint
