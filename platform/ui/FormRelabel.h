#pragma once
// Relabelling a form's controls from a language file: finds each component by name on the form and
// sets its property through the ui layer's property access.
#include "platform/core/Relabel.h"
#include "platform/ui/Form.h"

namespace clipmint {

class TFormRelabelTarget : public TRelabelTarget {
  public:
    explicit TFormRelabelTarget(TForm& form) : form_(form) {}
    TPropertyKind PropertyKind(const std::string& component, const std::string& property) override;
    void SetIntegerProperty(const std::string& component, const std::string& property,
                            int32_t value) override;
    void SetTextProperty(const std::string& component, const std::string& property,
                         const std::string& value) override;
    void SetStringsProperty(const std::string& component, const std::string& property,
                            const std::vector<std::string>& lines) override;

  private:
    QObject* Find(const std::string& component) const;
    TForm& form_;
};

// Relabels the form from its section (named after the form) of the language file.
bool LoadFormLanguage(TForm& form, const QString& fileName);

} // namespace clipmint
