#pragma once

#include <QString>

// What typing may put into a numeric field, kept apart from the widget so
// that it can be checked without one.
namespace ui {

// The characters of `typed` that can take part in a number (the digits, "+",
// "-" and the locale's decimal separator, "." when it gives none) and the
// control characters that editing keys carry, except Enter's; `dropped`
// counts the rest, each of which beeps. Delete and the C1 controls type
// nothing and count as neither.
struct TypedText {
    QString kept;
    int dropped = 0;
};
TypedText filterTyped(const QString& typed);

// Whether `text` holds one of Enter's characters (carriage return or line
// feed), as Ctrl+M and Ctrl+J do on X11.
bool holdsEnter(const QString& text);

} // namespace ui
