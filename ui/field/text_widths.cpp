/*
 * Answers in pixels from sums kept in whole 1/64 px, so dividing by 64 is the last step. A width
 * question sets a goal beyond the reach of real text, while a position question sets x as the goal
 * and reads the place found from it. The bounded calls ask about the budget only after measuring.
 * The nearest-place calls first find the place that reaches x, then compare the widths on either
 * side of its last character.
 */
#include "ui/field/text_widths.h"

#include "ui/field/line_measure.h"
#include "ui/field/text_navigation.h"
#include "ui/field/text_width_tables.h"

#include <cmath>
#include <cstdint>
#include <limits>

// TextWidths hands each question to a LineMeasure of its line over its
// tables (text_width_tables.h): unbounded, or with Qt's layout given at most
// kBoundedLayout code units (none where that would take more); and keeps
// the widths of short lines by their text.
namespace ui {

namespace {

// Rounding up keeps the comparison exact in whole numbers: 1.01 px is 64.64 units, so 65 reaches
// it and 64 does not. The first test is negated so that NaN, which fails every comparison, ends at
// the low limit.
std::int64_t toFixed(qreal x) {
    // The smallest whole number of 1/64 px that reaches x.
    if (!(x > -1e15))
        return std::numeric_limits<std::int64_t>::min() / 2;
    if (!(x < 1e15))
        return std::numeric_limits<std::int64_t>::max() / 2;
    return std::int64_t(std::ceil(x * 64));
}

} // namespace

TextWidths::TextWidths(const QFont& font)
    : m_font(font)
    , m_tables(std::make_unique<TextWidthTables>(font)) {}

// Defined here, where TextWidthTables is complete: the header only declares it, and unique_ptr
// needs the whole type to delete it.
TextWidths::~TextWidths() = default;

qreal TextWidths::width(const TextBuffer& text, qsizetype from, qsizetype to) const {
    if (from >= to)
        return 0;
    Goal goal{std::numeric_limits<std::int64_t>::max()};
    return qreal(LineMeasure(*m_tables, text, from).measure(from, to, goal)) / 64;
}

qreal TextWidths::lineWidth(const TextBuffer& text, qsizetype lineStart, qsizetype lineEnd) const {
    LineMeasure line(*m_tables, text, lineStart);
    return qreal(line.naturalWidth(lineStart, lineEnd)) / 64;
}

qsizetype TextWidths::positionAt(const TextBuffer& text, qsizetype from, qsizetype to,
                                 qreal x) const {
    if (from >= to)
        return from;
    Goal goal{toFixed(x)};
    LineMeasure(*m_tables, text, from).measure(from, to, goal);
    return goal.found;
}

std::optional<qreal> TextWidths::boundedWidth(const TextBuffer& text, qsizetype from,
                                              qsizetype to) const {
    if (from >= to)
        return 0;
    Goal goal{std::numeric_limits<std::int64_t>::max()};
    LineMeasure line(*m_tables, text, from, kBoundedLayout);
    const std::int64_t width = line.measure(from, to, goal);
    return line.overBudget() ? std::nullopt : std::optional<qreal>(qreal(width) / 64);
}

std::optional<qreal> TextWidths::boundedLineWidth(const TextBuffer& text, qsizetype lineStart,
                                                  qsizetype lineEnd) const {
    // A short line's width is its text's: kept by its text, as a text of
    // millions of short lines has few different ones.
    const qsizetype length = lineEnd - lineStart;
    std::optional<TextWidthTables::ShortLine> key;
    // Only a whole line may use the store: a piece's width can depend on the characters around it,
    // which the key does not hold. The checks for the text's ends come first, so no character
    // outside it is read.
    const bool wholeLine = (lineStart == 0 || text.at(lineStart - 1) == u'\n') &&
                           (lineEnd == text.size() || text.at(lineEnd) == u'\n');
    if (wholeLine && length <= TextWidthTables::kShortLine) {
        // The length sits above three 16-bit units: "12" gives 2 << 48 | 0x32 << 16 | 0x31, and 0
        // as the second number. It tells a line ending in U+0000 from the same line without it.
        key.emplace(quint64(length) << 48, 0);
        for (qsizetype i = 0; i < length; ++i) {
            const quint64 unit = text.at(lineStart + i).unicode();
            if (i < 3)
                key->first |= unit << (16 * i);
            else
                key->second |= unit << (16 * (i - 3));
        }
        const auto found = m_tables->shortLines.constFind(*key);
        if (found != m_tables->shortLines.constEnd())
            return qreal(*found) / 64;
    }
    LineMeasure line(*m_tables, text, lineStart, kBoundedLayout);
    const std::int64_t width = line.naturalWidth(lineStart, lineEnd);
    // Leaves before the insert, so a width over budget is never found later as an answer.
    if (line.overBudget())
        return std::nullopt;
    if (key) {
        // Emptied whole at 65536 entries, before the insert, so the table never grows past that.
        if (m_tables->shortLines.size() >= TextWidthTables::kShortLinesBound)
            m_tables->shortLines.clear();
        m_tables->shortLines.insert(*key, width);
    }
    return qreal(width) / 64;
}

std::optional<qsizetype> TextWidths::boundedPositionAt(const TextBuffer& text, qsizetype from,
                                                       qsizetype to, qreal x) const {
    if (from >= to)
        return from;
    Goal goal{toFixed(x)};
    LineMeasure line(*m_tables, text, from, kBoundedLayout);
    line.measure(from, to, goal);
    return line.overBudget() ? std::nullopt : std::optional<qsizetype>(goal.found);
}

std::optional<qsizetype> TextWidths::boundedNearestTo(const TextBuffer& text, qsizetype from,
                                                      qsizetype to, qreal x) const {
    const std::optional<qsizetype> reached = boundedPositionAt(text, from, to, x);
    // At `from` there is no earlier place in the range to compare with.
    if (!reached || *reached <= from)
        return reached;
    const qsizetype before = clusterStart(text, *reached - 1);
    const std::optional<qreal> left = boundedWidth(text, from, before);
    const std::optional<qreal> right = boundedWidth(text, from, *reached);
    if (!left || !right)
        return std::nullopt;
    // When x lies past the last place, *right is below it and the end is taken. Otherwise the
    // nearer wins: with left 10 and right 18, x = 14 is 4 from both and gives the left one, x = 15
    // the right.
    return *right >= x && x - *left <= *right - x ? before : *reached;
}

qsizetype TextWidths::nearestTo(const TextBuffer& text, qsizetype from, qsizetype to,
                                qreal x) const {
    const qsizetype reached = positionAt(text, from, to, x);
    if (reached <= from)
        return from;
    const qsizetype before = clusterStart(text, reached - 1);
    const qreal left = width(text, from, before);
    const qreal right = width(text, from, reached);
    return right >= x && x - left <= right - x ? before : reached;
}

} // namespace ui
