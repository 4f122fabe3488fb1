#pragma once

#include "ui/field/text_buffer.h"

#include <QFont>

#include <memory>
#include <optional>

namespace ui {

// The measured advances and kerning (text_width_tables.h).
struct TextWidthTables;

// How wide the pieces of a line of a numeric field's text are, to the bit, as
// Qt's own edit box lays the line out (QTextLayout, one line holding the whole
// line), without shaping the text: a line may be megabytes long and shaping
// costs about 170 ns a character. Qt adds up each glyph's advance in 1/64 px
// (QFixed); so does this, from a table of each character's advance and of the
// kerning between neighbours, both measured once from Qt itself. Where the
// text does not lay out as such a sum (combining marks, zero-width and format
// characters, surrogate pairs, right-to-left and other complex scripts, tabs,
// control characters, faces other than the font's own), that part of the line
// is laid out by Qt for real, with the line around it that its layout
// depends on.
//
// All positions are indices into `text`; a line is a stretch without "\n".
// The tables are filled as characters are met and have a fixed bound; the
// const calls fill them, so one TextWidths serves one thread.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);
    ~TextWidths();
    TextWidths(const TextWidths&) = delete;
    TextWidths& operator=(const TextWidths&) = delete;

    const QFont& font() const { return m_font; }

    // The x of position `to` less the x of position `from` on their line, as
    // QTextLine::cursorToX gives them (bit for bit). No line break may lie in
    // between; both lie between characters (grapheme clusters). Costs about
    // 1.2 ns a character of from..to for digits and spaces, 5 ns for kerned
    // words (a range holding kerned pairs also looks back to where Qt's item
    // around `from` begins: at most to the start of the line or of the run of
    // one script). The line's ends, and whether it holds right-to-left text,
    // are found once for a text (TextBuffer::revision): a short piece of a
    // line of 50 Mi characters costs under a microsecond after the first.
    // A line with right-to-left text or letters of another script than
    // Latin, Greek or Cyrillic is laid out by Qt whole (the last such line is
    // kept), at Qt's cost.
    qreal width(const TextBuffer& text, qsizetype from, qsizetype to) const;
    // The width of the whole line from `lineStart` to `lineEnd` (its end,
    // before its "\n" or the end of the text), as QTextLine::naturalTextWidth
    // gives it, which the box's scroll range follows: the x of its end, and
    // what its last glyph overhangs that by (a final "f") or the hyphen a
    // final soft hyphen shows (its last characters laid out by Qt).
    qreal lineWidth(const TextBuffer& text, qsizetype lineStart, qsizetype lineEnd) const;

    // The first place between characters p in from..to whose width(from, p)
    // reaches `x`; `to` when none does. Where a piece of a line starts that is
    // to be shown from `x` on. On a line laid out whole it tries every place
    // in turn, each a QTextLine::cursorToX: keep from..to short there.
    qsizetype positionAt(const TextBuffer& text, qsizetype from, qsizetype to, qreal x) const;
    // The place between characters in from..to nearest to `x` measured from
    // `from` (the left one of two as near): where Qt's box puts the cursor on
    // the next line for Page Down.
    qsizetype nearestTo(const TextBuffer& text, qsizetype from, qsizetype to, qreal x) const;

    // The same, but giving Qt's layout no more than a bounded piece of text
    // (16 Ki code units, no cluster of more than 64 marks): none where the
    // answer would take more, as on a long line of another script, one
    // with right-to-left text, or one of emoji, or a cluster of many marks.
    // What is summed (Latin, Greek and Cyrillic) is measured in full.
    std::optional<qreal> boundedWidth(const TextBuffer& text, qsizetype from, qsizetype to) const;
    std::optional<qreal> boundedLineWidth(const TextBuffer& text, qsizetype lineStart,
                                          qsizetype lineEnd) const;
    std::optional<qsizetype> boundedPositionAt(const TextBuffer& text, qsizetype from, qsizetype to,
                                               qreal x) const;
    std::optional<qsizetype> boundedNearestTo(const TextBuffer& text, qsizetype from, qsizetype to,
                                              qreal x) const;

private:
    QFont m_font;
    std::unique_ptr<TextWidthTables> m_tables; // filled lazily by the const measurements
};

} // namespace ui
