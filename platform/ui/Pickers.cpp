/*
 * Provides the font and colour drop-downs used on toolbars. Both forward only the activated
 * signal, which Qt emits for a user's pick, to OnChange. SetFontName and SetSelected also block
 * signals, so changes made by the program stay silent. The colour list keeps each QColor as item
 * data and shows it as an uppercase hex name with a swatch icon; selecting an unlisted colour adds
 * it.
 */
#include "platform/ui/Pickers.h"

#include <QAbstractItemView>
#include <QPixmap>
#include <QStyle>

namespace clipmint {

TFontComboBox::TFontComboBox(QWidget* parent, const QString& name) : QFontComboBox(parent) {
    setObjectName(name);
    // Not editable, so the user can only pick a font that is in the list.
    setEditable(false);
    // activated is not emitted by setCurrentIndex or setCurrentFont, so only the user's choice
    // reaches OnChange.
    connect(this, &QComboBox::activated, this, [this](int) {
        if (OnChange)
            OnChange();
    });
}

void TFontComboBox::SetFontName(const QString& name) {
    // Blocks all signals of the box until the end of the scope, including currentIndexChanged, so
    // listeners of those signals also see nothing.
    const QSignalBlocker block(this);
    // MatchFixedString compares the whole name without regard to case, so "arial" finds "Arial".
    const int i = findText(name, Qt::MatchFixedString);
    if (i >= 0)
        setCurrentIndex(i);
    else
        setCurrentFont(QFont(name)); // a font the system lacks shows what substitutes it
}

TColorComboBox::TColorComboBox(QWidget* parent, const QString& name) : QComboBox(parent) {
    setObjectName(name);
    // Sixteen fixed colours, listed in this order before any added ones.
    for (const QColor& c :
         {QColor(0, 0, 0), QColor(128, 0, 0), QColor(0, 128, 0), QColor(128, 128, 0), QColor(0, 0, 128),
          QColor(128, 0, 128), QColor(0, 128, 128), QColor(128, 128, 128), QColor(192, 192, 192),
          QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0), QColor(0, 0, 255), QColor(255, 0, 255),
          QColor(0, 255, 255), QColor(255, 255, 255)})
        AddColor(c);
    connect(this, &QComboBox::activated, this, [this](int) {
        if (OnChange)
            OnChange();
    });
}

void TColorComboBox::AddColor(const QColor& c) {
    QPixmap swatch(14, 14);
    swatch.fill(c);
    // The text is the colour's #RRGGBB name in capitals, for example QColor(128, 0, 0) shows as
    // "#800000"; the QColor itself is kept as the item's data.
    addItem(QIcon(swatch), c.name(QColor::HexRgb).toUpper(), c);
}

QColor TColorComboBox::Selected() const {
    return currentData().value<QColor>();
}

void TColorComboBox::SetSelected(const QColor& c) {
    const QSignalBlocker block(this);
    for (int i = 0; i < count(); ++i)
        if (itemData(i).value<QColor>().rgb() == c.rgb()) {
            setCurrentIndex(i);
            return;
        }
    // An unlisted colour is appended and then found by later calls, so setting the same colour
    // again does not add it twice.
    AddColor(c);
    setCurrentIndex(count() - 1);
}

void TColorComboBox::showPopup() {
    // Each entry's swatch and whole text as the list draws them, beside the scroll bar when the list
    // holds more entries than it shows.
    QAbstractItemView* list = view();
    // Room for a scroll bar is reserved only when the policy allows one and there are more entries
    // than maxVisibleItems.
    const bool scrolls =
        list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && count() > maxVisibleItems();
    const int scrollBar = scrolls ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
    // sizeHintForColumn(0) is the widest entry, icon included; the frame is counted on both sides.
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
    // The minimum width is set before the base class opens the popup, so the popup is laid out at
    // that width.
    QComboBox::showPopup();
}

} // namespace clipmint
