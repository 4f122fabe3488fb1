#pragma once

#include <QPoint>
#include <QtGlobal>

#include <optional>

class QPlainTextEdit;

namespace ui {

class TextStretch;
class TextWidths;

// Where a press at `at` in the field's edit box goes when it is on a letter
// whose marks the box holds only some of (a letter with more marks than Qt
// is given), past the piece's end or before its start: the box holds nothing
// of what Qt's box draws after that letter (or the letter itself and what
// comes before it), so the place is found on the whole line, measured by
// `widths` in the box's font. None where the box can take the press itself.
std::optional<qsizetype> placeOnCutLetter(const TextStretch& stretch, const QPlainTextEdit& edit,
                                          QPoint at, const TextWidths& widths);

} // namespace ui
