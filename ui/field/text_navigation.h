#pragma once

#include "ui/field/text_buffer.h"

#include <QString>
#include <QStringView>

// What the numeric field's edit box makes of a text, and where its cursor
// keys take the cursor, worked out on a whole text. The field's edit box holds
// only the stretch of a long text around the cursor; a move that runs past
// that stretch is worked out here instead, by the box's own rules, so that it
// ends where the box would have put it.
namespace ui {

// The text as the edit box's document keeps it: each line break the document
// knows ("\r\n", "\r", "\n", U+2029 and the frame markers U+FDD0 and U+FDD1)
// becomes one "\n"; every other character stays as it is.
QString documentText(QStringView text);

// The start and the end of the character (the grapheme cluster: a letter
// with its combining marks, a surrogate pair, an emoji sequence) that
// `position` lies in, however long it is; `position` itself when it lies
// between two.
qsizetype clusterStart(const TextBuffer& text, qsizetype position);
qsizetype clusterEnd(const TextBuffer& text, qsizetype position);

// The most combining marks in a row that the field gives Qt's layout, in its
// edit box or to measure: Qt shapes a letter's marks each against those
// before it (64 Ki of them take it seconds), so a longer run is cut there.
constexpr qsizetype kMarksGivenToLayout = 64;

// The start and the end of the line (lines end at "\n") that `position` is on.
qsizetype lineStart(const TextBuffer& text, qsizetype position);
qsizetype lineEnd(const TextBuffer& text, qsizetype position);

// Where Ctrl+Right and Ctrl+Left take the cursor from `position`: past a run
// of separators (punctuation such as "-", "+" or ".") or of other non-space
// characters, then past the spaces after it (before it, going left); from the
// end of a line to the start of the next and back.
qsizetype nextWordPosition(const TextBuffer& text, qsizetype position);
qsizetype previousWordPosition(const TextBuffer& text, qsizetype position);

// The run of characters of one kind (spaces, separators or the rest; a line
// break is a run of its own) that holds the character before `position`,
// or the one at it: where a word that a double click selects reaches to.
qsizetype runStart(const TextBuffer& text, qsizetype position);
qsizetype runEnd(const TextBuffer& text, qsizetype position);

} // namespace ui
