/*
 * Lays out one item behind an optional letter and separator, and keeps where the item begins so
 * that x() counts from there.
 */
#include "ui/field/item_layout.h"

#include "ui/field/qt_rules.h"

#include <QString>

namespace ui {

ItemLayout::ItemLayout(TextWidthTables& tables, const TextBuffer& text, qsizetype itemStart,
                       qsizetype itemEnd, qsizetype letterAt, qsizetype lineEnd)
    : m_itemStart(itemStart) {
    QString line;
    if (letterAt >= 0) {
        // A surrogate pair is taken whole, since half of one is not a letter.
        const bool pair = text.at(letterAt).isHighSurrogate() && letterAt + 1 < lineEnd;
        line = text.mid(letterAt, pair ? 2 : 1);
        line += qtrules::itemSeparator(tables.font, itemEnd - itemStart);
    }
    m_offset = line.size();
    line += text.mid(itemStart, itemEnd - itemStart);
    m_layout = &tables.item(line);
    m_origin = fixedX(*m_layout, m_offset);
}

} // namespace ui
