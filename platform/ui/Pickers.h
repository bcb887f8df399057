#pragma once
// The font-name and colour drop-down lists of toolbars. OnChange fires when the user picks an item;
// the program's changes are silent.
#include <QColor>
#include <QComboBox>
#include <QFontComboBox>

#include "platform/ui/Controls.h"

namespace clipmint {

class TFontComboBox : public QFontComboBox {
    Q_OBJECT
  public:
    explicit TFontComboBox(QWidget* parent, const QString& name = {});
    QString FontName() const { return currentFont().family(); }
    void SetFontName(const QString& name);

    TNotifyEvent OnChange;
};

class TColorComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit TColorComboBox(QWidget* parent, const QString& name = {});
    QColor Selected() const;
    // Selects the colour, adding it to the list when it is not one of the standard colours.
    void SetSelected(const QColor& c);
    // The list opens as wide as its entries need (the box itself is narrower than some of them).
    void showPopup() override;

    TNotifyEvent OnChange;

  private:
    void AddColor(const QColor& c);
};

} // namespace clipmint
