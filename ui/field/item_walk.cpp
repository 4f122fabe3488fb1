#include "ui/field/item_walk.h"

namespace ui {

void ItemWalk::stateBefore(qsizetype from) {
    m_itemStart = from;
    if (from <= m_lineStart)
        return;
    // Back to the nearest item start that does not depend on length: a
    // character standing alone or the start of the run of one script (or of
    // the line); items run from there in lengths of qtrules::itemLength().
    qsizetype alone = -1;
    qsizetype runStart = -1;
    qsizetype firstLetter = -1;
    for (qsizetype j = from - 1; j >= m_lineStart; --j) {
        if (from - j > m_lookBack) {
            m_unknown = true;
            break;
        }
        char32_t c = m_text.at(j).unicode();
        if (QChar::isLowSurrogate(c) && j > m_lineStart && m_text.at(j - 1).isHighSurrogate()) {
            --j;
            c = QChar::surrogateToUcs4(m_text.at(j), QChar(char16_t(c)));
        }
        if (alone < 0 && qtrules::breaksItems(c)) {
            alone = j;
            if (m_script >= 0)
                break;
            continue;
        }
        const int script = m_tables.runScript(c);
        if (script < 0)
            continue;
        if (m_script < 0) {
            m_script = script;
            m_strongAt = j;
            firstLetter = j;
            if (alone >= 0)
                break;
        } else if (alone < 0) {
            if (script == m_script) {
                firstLetter = j;
            } else {
                runStart = firstLetter;
                break;
            }
        }
    }
    m_lastBroke = alone == from - 1;
    if (m_lastBroke) {
        m_itemStart = alone;
        return;
    }
    const qsizetype base = alone >= 0 ? alone + 1 : runStart >= 0 ? runStart : m_lineStart;
    m_itemStart = base + qtrules::itemStartAt(from - 1 - base, m_tables.font);
}

} // namespace ui
