#pragma once

// The step language of the field's tests: one step of a scripted session,
// done to a field or, the same way, to a bare QPlainTextEdit that the field
// is held to.

#include <QString>

class QPlainTextEdit;

namespace ui {
class NumberField;
}

namespace fieldtest {

// One step of a scripted session, done to the field or to the reference:
// "t:TEXT" types; "click:DX", "shiftclick:DX", "dclick:DX", "tclick:DX"
// (a triple click) and "middle:DX" click with the left or the middle button
// DX pixels right of the cursor, and "clickat:X", "dclickat:X" X pixels
// from the text area's left edge, level with the cursor; "menu:NAME" triggers the context menu's
// action of that name (edit-cut, edit-copy, edit-paste, edit-delete,
// edit-undo, edit-redo, select-all); "reader:A,B,TEXT" has a screen reader
// replace A..B with TEXT; anything else is a key, as QKeySequence names it,
// with the text the X server sends along.
void act(ui::NumberField* field, const QString& step);
void act(QPlainTextEdit* edit, const QString& step);

// `step` `count` times over.
QString times(const QString& step, int count);

} // namespace fieldtest
