#include "ui/field/page_keys.h"

#include "ui/field/qt_rules.h"
#include "ui/field/text_navigation.h"
#include "ui/field/text_stretch.h"
#include "ui/field/text_widths.h"

#include <QRect>

#include <algorithm>

namespace ui {

bool PageKeys::go(TextStretch& stretch, const TextWidths& widths, bool down, bool select) {
    const bool up = !down;
    const TextBuffer& text = stretch.text().buffer();
    const qsizetype position = stretch.position();
    const qsizetype start = lineStart(text, position);
    const qsizetype end = lineEnd(text, position);
    if ((down && end == text.size()) || (up && start == 0))
        return false;
    const bool run = m_column && m_column->position == position;
    const QRect shown = stretch.visibleCursorRect();
    const qreal top = run ? m_column->top : shown.top();
    qsizetype targetStart = down ? end + 1 : lineStart(text, start - 1);
    for (qsizetype lines = qtrules::pageDownLines(top, shown.height()); down && lines > 1;
         --lines) {
        const qsizetype next = lineEnd(text, targetStart);
        if (next == text.size())
            break;
        targetStart = next + 1;
    }
    const qsizetype targetEnd = down ? lineEnd(text, targetStart) : start - 1;
    // Measured as the box lays the lines out (a few nanoseconds a character);
    // where a line is too costly to measure (another script, right to left),
    // the column is counted in characters (and kept as -1).
    const std::optional<qreal> x =
        run && m_column->x ? m_column->x : widths.boundedWidth(text, start, position);
    std::optional<qsizetype> target;
    if (x && *x >= 0)
        target = widths.boundedNearestTo(text, targetStart, targetEnd, *x);
    if (!target) {
        const qsizetype column = position - start;
        target = clusterStart(text, std::min(targetStart + column, targetEnd));
    }
    m_column = Column{*target, x.value_or(-1), top};
    stretch.select(select ? stretch.anchor() : *target, *target);
    return true;
}

} // namespace ui
