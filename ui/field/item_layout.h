#pragma once

#include "ui/field/text_buffer.h"
#include "ui/field/text_width_tables.h"

#include <QTextLayout>

#include <cstdint>

namespace ui {

// The x of positions of one item as Qt lays it out in its line: the item
// alone, after a letter of its run's script and a separator that keeps that
// letter an item of its own. What LineMeasure asks Qt for where a part of a
// line does not lay out as a sum (ItemWalk finds the item); the layout is
// the tables' last item, so the same item measured again costs no layout.
class ItemLayout {
public:
    ItemLayout(TextWidthTables& tables, const TextBuffer& text, qsizetype itemStart,
               qsizetype itemEnd, qsizetype letterAt, qsizetype lineEnd);
    std::int64_t x(qsizetype position) const {
        return fixedX(*m_layout, m_offset + position - m_itemStart) - m_origin;
    }

private:
    const QTextLayout* m_layout; // the tables' last item, while this lives
    qsizetype m_itemStart;
    qsizetype m_offset;
    std::int64_t m_origin;
};

} // namespace ui
