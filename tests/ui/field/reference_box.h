#pragma once

// The bare QPlainTextEdit that the shown-field tests hold the field to: set
// up as the field's own box, and what of it the field must agree with.

#include "tests/ui/field/shown_fields.h"

#include <QPlainTextEdit>
#include <QString>

namespace fieldtest {

// Sets a bare edit box up as the field's own and shows it: its font, no wrap,
// its margin and the size of its text area, so a page is as many lines there
// as in the field, and the cursor is drawn where the field's box would draw
// it. It is shown below the field, in the field's active window, and drawn as
// with the focus (its cursor, the colours of its selection), while the focus
// stays in the field: leaving the field would bring its number into range.
void setUpLikeTheField(QPlainTextEdit& reference, Form& form);

// The box's whole text, its lines joined by line breaks.
QString textOf(const QPlainTextEdit& edit);

// How the field's text, cursor and selection differ from the reference
// box's ("the text differs", "cursor at 4, not 2", ...); empty when they
// agree.
QString differenceFrom(const QPlainTextEdit& reference, const ui::NumberField& field);

} // namespace fieldtest
