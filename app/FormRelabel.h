#pragma once
// Relabelling a form's controls from a language file: finds each component by name on the form and
// sets its property through the ui layer's property access.
#include "app/Relabel.h"
#include "platform/ui/Form.h"

namespace clipmint {

class TFormRelabelTarget : public TRelabelTarget {
  public:
    explicit TFormRelabelTarget(TForm& form) : form_(form) {}
    std::optional<TPropertyKind> PropertyKind(const std::string& component,
                                              const std::string& property) override;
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

// Relabels one of the program's secondary windows from the language's file in appDir's Languages
// folder (nothing when there is none); for the interface language "Chinese" the window's font becomes
// 9 pt of chineseFont.
void RelabelWindow(TForm& form, const QString& appDir, const QString& language, const QString& chineseFont);

} // namespace clipmint
