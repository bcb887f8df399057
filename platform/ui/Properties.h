#pragma once
// Setting a control's property from text by the original property name, as the language files do
// ("Caption", "Hint", "Left", "Items", ...). Names match without regard to case.
#include <QObject>
#include <QString>
#include <QStringList>

namespace clipmint {

enum class TControlPropertyKind {
    None,    // the component has no property of that name
    Integer, // positions, sizes, tags, colours, indexes
    Text,    // captions, hints, filters, names
    Strings, // item lists: the value's pieces between "||"
    Other,   // Booleans, enumerations, real numbers, fonts, events: never set from text
};

TControlPropertyKind ControlPropertyKind(const QObject* component, const QString& property);

// Set a property of the matching kind; a property of another kind or none is left alone.
void SetIntegerProperty(QObject* component, const QString& property, int value);
void SetTextProperty(QObject* component, const QString& property, const QString& value);
void SetStringsProperty(QObject* component, const QString& property, const QStringList& lines);

// A control's hint: shown as its plain-text tool tip, and kept for reading back.
void SetHint(QObject* component, const QString& hint);
QString Hint(const QObject* component);

} // namespace clipmint
