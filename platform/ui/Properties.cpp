/*
 * Maps language-file property names onto Qt objects. ControlPropertyKind decides, from the
 * component's type, whether a property is integer, text, a string list, another kind or not known.
 * Each setter first requires the matching kind and otherwise returns without doing anything; it
 * then dispatches on the property name and the component's type. Generic names (Name, Hint, Tag)
 * are checked before any type, then actions, file dialogs and image lists, and widgets last, so a
 * name found by an earlier check never reaches a later one.
 */
#include "platform/ui/Properties.h"

#include <QAction>
#include <QWidget>
#include <algorithm>

#include "platform/ui/Components.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Editors.h"
#include "platform/ui/Form.h"

namespace clipmint {

namespace {

bool Is(const QString& a, const char* b) {
    // b is read as Latin-1, so the names must be plain ASCII literals.
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool IsAnyOf(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (Is(name, n))
            return true;
    return false;
}

// Hints are shown as tool tips, which Qt would take for rich text when they look like markup.
QString PlainToolTip(const QString& text) {
    if (text.isEmpty())
        return text;
    // Escaping and then wrapping the text in a paragraph makes Qt render the tip as rich text that
    // shows the text literally, while pre keeps spaces and line breaks; "a < b" becomes "<p
    // style='white-space:pre'>a &lt; b</p>". An empty hint stays empty.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QColor FromTColor(int c) {
    // Red is in the lowest byte, green in the next and blue in the third; the top byte is ignored.
    // For example, 0x0000FF gives (255, 0, 0) and 0xFF0000 gives (0, 0, 255).
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

void SetHint(QObject* c, const QString& hint) {
    // The unwrapped text is stored as a dynamic property, so Hint returns what was set rather than
    // the tool-tip markup.
    c->setProperty("Hint", hint);
    if (auto* a = qobject_cast<QAction*>(c))
        a->setToolTip(PlainToolTip(hint));
    else if (auto* w = qobject_cast<QWidget*>(c))
        w->setToolTip(PlainToolTip(hint));
}

QString Hint(const QObject* c) {
    // Returns an empty string for an object whose hint was never set.
    return c->property("Hint").toString();
}

TPropertyKind ControlPropertyKind(const QObject* c, const QString& p) {
    // Null gives None, so each setter does nothing for a component that was not found.
    if (!c)
        return TPropertyKind::None;
    // Name and Hint are text, and Tag is an integer, for every kind of object.
    if (IsAnyOf(p, {"Name", "Hint"}))
        return TPropertyKind::Text;
    if (Is(p, "Tag"))
        return TPropertyKind::Integer;
    // Actions have their own small set of names; widget names such as Left or Width are never
    // None-checked against them, they simply return None.
    if (qobject_cast<const QAction*>(c)) {
        if (Is(p, "Caption"))
            return TPropertyKind::Text;
        if (Is(p, "ImageIndex"))
            return TPropertyKind::Integer;
        if (IsAnyOf(p, {"Checked", "Enabled", "Visible", "RadioItem", "Default"}))
            return TPropertyKind::Other;
        return TPropertyKind::None;
    }
    if (qobject_cast<const TFileDialog*>(c)) {
        if (IsAnyOf(p, {"Filter", "DefaultExt", "Title", "FileName", "InitialDir"}))
            return TPropertyKind::Text;
        if (Is(p, "FilterIndex"))
            return TPropertyKind::Integer;
        if (Is(p, "Options"))
            return TPropertyKind::Other;
        return TPropertyKind::None;
    }
    if (qobject_cast<const TImageList*>(c)) {
        return IsAnyOf(p, {"Width", "Height"}) ? TPropertyKind::Integer : TPropertyKind::None;
    }
    const auto* w = qobject_cast<const QWidget*>(c);
    if (!w)
        return TPropertyKind::None;
    if (IsAnyOf(p, {"Left", "Top", "Width", "Height", "HelpContext"}))
        return TPropertyKind::Integer;
    if (IsAnyOf(p, {"Visible", "Enabled", "Font", "ShowHint", "ParentFont", "Cursor", "Align"}))
        return TPropertyKind::Other;
    // dynamic_cast is needed because ICaptioned is not a QObject.
    if (dynamic_cast<const ICaptioned*>(c) && Is(p, "Caption"))
        return TPropertyKind::Text;
    if (qobject_cast<const TForm*>(c) || qobject_cast<const TPanel*>(c)) {
        // Only forms and panels take these; other widgets may still match one of the checks below.
        if (IsAnyOf(p, {"Color", "ClientWidth", "ClientHeight"}))
            return TPropertyKind::Integer;
    }
    if (qobject_cast<const TLabel*>(c) && IsAnyOf(p, {"AutoSize", "WordWrap", "Transparent"}))
        return TPropertyKind::Other;
    if (qobject_cast<const TCheckBox*>(c) && Is(p, "Checked"))
        return TPropertyKind::Other;
    if (qobject_cast<const TComboBox*>(c)) {
        if (Is(p, "Items"))
            return TPropertyKind::Strings;
        if (Is(p, "ItemIndex"))
            return TPropertyKind::Integer;
        if (Is(p, "Text"))
            return TPropertyKind::Text;
    }
    if (qobject_cast<const TSpinEdit*>(c)) {
        if (Is(p, "Text"))
            return TPropertyKind::Text;
        if (IsAnyOf(p, {"Value", "Min", "Max", "Increment"}))
            return TPropertyKind::Other; // real numbers
    }
    if (qobject_cast<const TTrackBar*>(c) &&
        IsAnyOf(p, {"Position", "Min", "Max", "SelStart", "SelEnd", "PageSize"}))
        return TPropertyKind::Integer;
    if (qobject_cast<const TProgressBar*>(c) && IsAnyOf(p, {"TotalParts", "PartsComplete"}))
        return TPropertyKind::Integer;
    return TPropertyKind::None;
}

void SetIntegerProperty(QObject* c, const QString& p, int v) {
    // This gate makes every integer name that does not belong to this component a no-op.
    if (ControlPropertyKind(c, p) != TPropertyKind::Integer)
        return;
    if (Is(p, "Tag")) {
        // Menu items keep their tag through SetTag; every other object keeps it as a dynamic
        // property.
        if (auto* m = qobject_cast<TMenuItem*>(c))
            m->SetTag(v);
        else
            c->setProperty("Tag", v);
    } else if (auto* m = qobject_cast<TMenuItem*>(c)) {
        auto* menu = qobject_cast<TPopupMenu*>(m->parent());
        // The image index is resolved against the images of the parent popup menu; when the parent
        // is not a popup menu, no image list is passed.
        m->SetImageIndex(v, menu ? menu->Images() : nullptr);
    } else if (auto* w = qobject_cast<QWidget*>(c)) {
        // Both clamps are computed up front: position is used for Left and Top, size for the
        // dimensions. With v = 100000 both become 32767; with v = -5 the position stays -5 and the
        // size becomes 0.
        const int position = std::clamp(v, -kMaxRelabelledCoordinate, kMaxRelabelledCoordinate);
        const int size = std::clamp(v, 0, kMaxRelabelledCoordinate);
        if (Is(p, "Left"))
            w->move(position, w->y());
        else if (Is(p, "Top"))
            w->move(w->x(), position);
        else if (Is(p, "Width") || Is(p, "ClientWidth"))
            w->resize(size, w->height());
        else if (Is(p, "Height") || Is(p, "ClientHeight"))
            w->resize(w->width(), size);
        else if (Is(p, "Color")) {
            if (auto* f = qobject_cast<TForm*>(w))
                f->SetColor(FromTColor(v));
            else if (auto* panel = qobject_cast<TPanel*>(w))
                panel->SetColor(FromTColor(v));
        } else if (auto* cb = qobject_cast<TComboBox*>(w))
            cb->SetItemIndex(v);
        else if (auto* tb = qobject_cast<TTrackBar*>(w)) {
            // Only Min and Max are clamped, so a Max of 100000 becomes 32767; Position and the
            // selection ends are passed on unchanged.
            const int rangeEnd = std::clamp(v, -kMaxRelabelledTrackValue, kMaxRelabelledTrackValue);
            if (Is(p, "Position"))
                tb->SetPosition(v);
            else if (Is(p, "Min"))
                tb->SetMin(rangeEnd);
            else if (Is(p, "Max"))
                tb->SetMax(rangeEnd);
            else if (Is(p, "SelStart"))
                tb->SetSelStart(v);
            else if (Is(p, "SelEnd"))
                tb->SetSelEnd(v);
            else if (Is(p, "PageSize"))
                tb->setPageStep(v);
        } else if (auto* pb = qobject_cast<TProgressBar*>(w)) {
            if (Is(p, "TotalParts"))
                pb->SetTotalParts(v);
            else
                pb->SetPartsComplete(v);
        }
    }
}

void SetTextProperty(QObject* c, const QString& p, const QString& value) {
    if (ControlPropertyKind(c, p) != TPropertyKind::Text)
        return;
    // Renaming changes what FindComponent matches, so later lines of a language file must use the
    // new name.
    if (Is(p, "Name"))
        c->setObjectName(value);
    else if (Is(p, "Hint"))
        SetHint(c, value);
    else if (auto* a = qobject_cast<QAction*>(c))
        a->setText(value);
    else if (auto* d = qobject_cast<TFileDialog*>(c)) {
        if (Is(p, "Filter"))
            d->SetFilter(value);
        else if (Is(p, "DefaultExt"))
            d->SetDefaultExt(value);
        else if (Is(p, "Title"))
            d->SetTitle(value);
        else if (Is(p, "FileName"))
            d->SetFileName(value);
    } else if (auto* s = qobject_cast<TSpinEdit*>(c))
        s->SetText(value);
    else if (auto* cb = qobject_cast<TComboBox*>(c))
        cb->SetItemIndex(cb->findText(value, Qt::MatchExactly));
    else if (auto* cap = dynamic_cast<ICaptioned*>(c))
        cap->SetCaption(value);
}

void SetStringsProperty(QObject* c, const QString& p, const QStringList& lines) {
    if (ControlPropertyKind(c, p) != TPropertyKind::Strings)
        return;
    // Items, a combo box property, is the only name ControlPropertyKind classifies as Strings.
    if (auto* cb = qobject_cast<TComboBox*>(c))
        cb->SetItems(lines);
}

} // namespace clipmint
