#pragma once

#include "ui/field/qt_rules.h"
#include "ui/field/text_buffer.h"
#include "ui/field/text_width_tables.h"

#include <QChar>

#include <limits>

namespace ui {

// The character (one or two code units) at `position`.
inline char32_t codePointAt(const TextBuffer& text, qsizetype position, qsizetype end) {
    const QChar c = text.at(position);
    if (c.isHighSurrogate() && position + 1 < end && text.at(position + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(position + 1));
    return c.unicode();
}

// Qt's QTextEngine cuts a run of one script into items of at most
// qtrules::itemLength() code units, and shapes (and kerns) each item by
// itself; a tab and a few other characters are items of their own. Where
// the measuring of a line must lay a part of it out by Qt (LineMeasure), it
// lays out the item that part lies in, as Qt would cut it: this finds it.
// It is how Qt's itemizer stands before a position of a line, and its walk
// over the characters from there: where the current item began, the script
// of the run, and whether the last character was one that stands alone.
class ItemWalk {
public:
    // Looks back from `from` no further than `lookBack` code units: where
    // that does not tell, the walk's state is unknown().
    ItemWalk(TextWidthTables& tables, const TextBuffer& text, qsizetype lineStart,
             qsizetype lineEnd, qsizetype from,
             qsizetype lookBack = std::numeric_limits<qsizetype>::max())
        : m_tables(tables)
        , m_text(text)
        , m_lineStart(lineStart)
        , m_lineEnd(lineEnd)
        , m_lookBack(lookBack) {
        stateBefore(from);
    }
    bool unknown() const { return m_unknown; }

    // Takes in the code unit at `position` (the next one after the last);
    // true when it starts an item.
    bool take(qsizetype position) {
        const QChar unit = m_text.at(position);
        bool starts = position == m_lineStart || m_lastBroke ||
                      qtrules::reachesItemLength(position - m_itemStart, m_tables.font);
        const char32_t c = unit.isLowSurrogate() && position > m_lineStart &&
                                   m_text.at(position - 1).isHighSurrogate()
                               ? char32_t(0) // the pair's second half continues it
                               : codePointAt(m_text, position, m_lineEnd);
        const bool alone = qtrules::breaksItems(c);
        starts = starts || alone;
        const int script = c == 0 ? -1 : m_tables.runScript(c);
        if (script >= 0 && script != m_script) {
            if (m_script >= 0)
                starts = true;
            m_script = script;
            m_strongAt = position;
        }
        m_lastBroke = alone;
        if (starts)
            m_itemStart = position;
        return starts;
    }

    qsizetype itemStart() const { return m_itemStart; }
    // The script of the run the current item is in, and one of its letters
    // (-1 when no letter came before in the line: the run takes the script of
    // the first one after).
    int script() const { return m_script; }
    qsizetype letterAt() const { return m_strongAt; }

private:
    void stateBefore(qsizetype from);

    TextWidthTables& m_tables;
    const TextBuffer& m_text;
    qsizetype m_lineStart;
    qsizetype m_lineEnd;
    qsizetype m_itemStart = 0;
    bool m_lastBroke = false;
    int m_script = -1;
    qsizetype m_strongAt = -1;
    qsizetype m_lookBack;
    bool m_unknown = false;
};

} // namespace ui
