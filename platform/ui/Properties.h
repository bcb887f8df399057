#pragma once
// Setting a control's property from text by the original property name, as the language files do
// ("Caption", "Hint", "Left", "Items", ...). Names match without regard to case.
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/core/Relabel.h"

namespace clipmint {

// Integer: positions, sizes, tags, colours, indexes; Text: captions, hints, filters, names; Strings:
// item lists; Other: Booleans, enumerations, real numbers, fonts, events (never set from text).
TPropertyKind ControlPropertyKind(const QObject* component, const QString& property);

// A language file's positions and sizes are kept within what a window system shows (X11 takes 16-bit
// positions and sizes), so that no sum of a position and a size overflows: Left and Top within
// -kMaxRelabelledCoordinate..kMaxRelabelledCoordinate, the sizes within 0..kMaxRelabelledCoordinate.
inline constexpr int kMaxRelabelledCoordinate = 32767;
// A language file's track-bar range (Min and Max) is kept within
// -kMaxRelabelledTrackValue..kMaxRelabelledTrackValue, so that a position one step past either end, or
// the distance between two positions, still fits in 32 bits.
inline constexpr int kMaxRelabelledTrackValue = 32767;

// Set a property of the matching kind; a property of another kind or none is left alone.
void SetIntegerProperty(QObject* component, const QString& property, int value);
void SetTextProperty(QObject* component, const QString& property, const QString& value);
void SetStringsProperty(QObject* component, const QString& property, const QStringList& lines);

// A control's hint: shown as its plain-text tool tip, and kept for reading back.
void SetHint(QObject* component, const QString& hint);
QString Hint(const QObject* component);

} // namespace clipmint
