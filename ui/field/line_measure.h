#pragma once

#include "ui/field/item_layout.h"
#include "ui/field/text_buffer.h"
#include "ui/field/text_navigation.h"
#include "ui/field/text_width_tables.h"

#include <cstdint>
#include <limits>

namespace ui {

// What a bounded measurement may give Qt's layout at most: code units in
// all (a line laid out whole counting four times, as another script's
// layout looks for fonts: 4 Ki units of CJK take Qt some 6 ms), and
// combining marks in a row.
constexpr qsizetype kBoundedLayout = 16384;
constexpr qsizetype kWholeLineWeight = 4;
constexpr qsizetype kBoundedMarks = kMarksGivenToLayout;
// And how far it walks along a line item by item (5 ns a unit of kerned
// words, 20 of tabs; the sum of plain characters, 1.2 ns, has no bound of
// its own), and looks ahead for the letter whose script a run takes.
constexpr qsizetype kBoundedWalk = qsizetype{1} << 21;
constexpr qsizetype kBoundedLookAhead = qsizetype{1} << 16;

// A measurement: the sum so far, and for positionAt the width to reach.
struct Goal {
    std::int64_t target; // in 1/64 px; max for none
    qsizetype found = -1;
};

// The measuring itself, on one line, for TextWidths; all in 1/64 px. A
// stretch of characters of the font's own that kern with none of their
// neighbours is a sum of advances; otherwise the line is walked item by
// item as Qt cuts it (ItemWalk), summing advances and kerning where the
// tables model them and asking Qt's layout of the item (ItemLayout) where
// they do not; a line that holds right-to-left text or letters of another
// script is laid out by Qt whole. With a budget, it gives Qt's layout no
// more than that many code units, and walks and looks around only so far:
// past that it is overBudget().
class LineMeasure {
public:
    LineMeasure(TextWidthTables& tables, const TextBuffer& text, qsizetype from,
                qsizetype budget = std::numeric_limits<qsizetype>::max())
        : m_tables(tables)
        , m_text(text)
        , m_budget(budget) {
        LineFacts& known = tables.knownLine;
        if (known.revision != text.revision() || from < known.start || from > known.end)
            known = {text.revision(), lineStart(text, from), lineEnd(text, from), -1};
        m_lineStart = known.start;
        m_lineEnd = known.end;
    }

    // The width from..to, or with a goal the first place it reaches that.
    std::int64_t measure(qsizetype from, qsizetype to, Goal& goal);
    // The whole line's width, as Qt's QTextLine::naturalTextWidth.
    std::int64_t naturalWidth(qsizetype from, qsizetype to);
    // Whether the measuring would have given Qt's layout more than its
    // budget: what it returned then means nothing.
    bool overBudget() const { return m_overBudget; }

private:
    // Whether the line is one that Qt's layout takes whole (right-to-left
    // text, another script), kept for the line until the text changes.
    bool rightToLeftLine();
    bool lookOverLine();
    std::int64_t wholeLine(qsizetype from, qsizetype to, Goal& goal);
    bool plainSum(qsizetype from, qsizetype to, Goal& goal, std::int64_t& sum);
    std::int64_t walk(qsizetype from, qsizetype to, Goal& goal);
    int laterScript(qsizetype from, qsizetype& letterAt);
    // Whether `position` lies inside a ligature, whose advance Qt shares out
    // among its characters.
    bool startsInLigature(qsizetype position) {
        if (position <= m_lineStart)
            return false;
        const char16_t before = m_text.at(position - 1).unicode();
        const char16_t after = m_text.at(position).unicode();
        return m_tables.advance(before) >= 0 && m_tables.advance(after) >= 0 &&
               m_tables.naturalPair(before, after) == kUnmodelable;
    }
    qsizetype searchItem(const ItemLayout& layout, qsizetype from, qsizetype to, std::int64_t base,
                         std::int64_t target);
    // Takes `length` code units from the budget for Qt's layout; false when
    // they are more than what is left, or when they hold a cluster longer
    // than Qt shapes quickly (each of its marks is placed against all those
    // before it: some 12 µs a mark).
    bool spend(qsizetype from, qsizetype length, qsizetype weight = 1);
    // How far a walk may look back for where its item starts.
    qsizetype lookBack() const {
        return m_budget == std::numeric_limits<qsizetype>::max()
                   ? std::numeric_limits<qsizetype>::max()
                   : kBoundedWalk;
    }

    TextWidthTables& m_tables;
    const TextBuffer& m_text;
    qsizetype m_lineStart;
    qsizetype m_lineEnd;
    // What laterScript() found last: no letter from m_laterFrom to m_laterAt.
    qsizetype m_laterFrom = -1;
    qsizetype m_laterAt = -1;
    int m_laterScript = -1;
    qsizetype m_budget;
    bool m_overBudget = false;
};

} // namespace ui
