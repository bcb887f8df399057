#pragma once
// Driving controls with real input events, the way a user does: typing into a number field and
// leaving it, dragging the track bar's thumb.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/Editors.h"

namespace apptest {

// Selects the field's text and types the digits over it; the text shown after each key.
inline std::vector<QString> TypeInto(clipmint::TSpinEdit* edit, const QString& keys) {
    edit->selectAll();
    std::vector<QString> shown;
    for (QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
        shown.push_back(edit->Text());
    }
    return shown;
}

// Selects the field's text and clears it with Backspace.
inline void ClearWithBackspace(clipmint::TSpinEdit* edit) {
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}

inline void LoseFocus(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Types into a field and leaves it, as Tab does.
inline void TypeAndLeave(clipmint::TSpinEdit* edit, const QString& keys) {
    TypeInto(edit, keys);
    LoseFocus(edit);
}

// A left-button mouse event at a horizontal place on the middle line of a track bar; buttons are
// the ones held after it.
inline void MouseOnBar(clipmint::TTrackBar* bar, QEvent::Type type, int x, Qt::MouseButtons buttons) {
    const int y = bar->height() / 2;
    QMouseEvent e(type, QPointF(x, y), bar->mapToGlobal(QPointF(x, y)), Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(bar, &e);
}

// Drags the thumb of a track bar with the mouse from where it stands to a position (as near as a
// pixel gets); whileHeld runs before the button is let go.
inline void DragThumb(clipmint::TTrackBar* bar, int position, const std::function<void()>& whileHeld = {}) {
    MouseOnBar(bar, QEvent::MouseButtonPress, bar->PositionToX(bar->Position()), Qt::LeftButton);
    MouseOnBar(bar, QEvent::MouseMove, bar->PositionToX(position), Qt::LeftButton);
    if (whileHeld)
        whileHeld();
    MouseOnBar(bar, QEvent::MouseButtonRelease, bar->PositionToX(position), Qt::NoButton);
}

} // namespace apptest
