#pragma once
// Creating the labels and number fields of the watermark windows in one line each.
#include "platform/ui/Controls.h"
#include "platform/ui/Editors.h"

namespace clipmint {

inline TSpinEdit* NewSpin(QWidget* parent, const QString& name, QRect r, int min, int max, int value,
                          int step = 1) {
    auto* s = new TSpinEdit(parent, name);
    s->setGeometry(r);
    s->SetMin(min);
    s->SetMax(max);
    s->SetIncrement(step);
    s->SetValue(value);
    return s;
}

inline TLabel* NewLabel(QWidget* parent, const QString& name, QPoint at, const QString& caption) {
    auto* l = new TLabel(parent, name);
    l->move(at);
    l->SetCaption(caption);
    return l;
}

} // namespace clipmint
