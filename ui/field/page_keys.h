#pragma once

#include <QtGlobal>

#include <optional>

namespace ui {

class TextStretch;
class TextWidths;

// Page Up and Page Down in the numeric field, worked out on its whole text.
// The field shows one line: Page Up goes to the line before and Page Down
// to the next, or further by where the cursor stood in the view
// (qtrules::pageDownLines), where the cursor stands across from where it
// was, as Qt's box takes them; on the first (or last) line they do nothing.
// As the box's cursor, they keep where across the line the cursor stood, and
// how far down the view, for as long as only they move it.
class PageKeys {
public:
    // A page down (or up) from the cursor, selecting or not, measured by
    // `widths` in the box's font. False on the last (or first) line, where
    // the cursor stays.
    bool go(TextStretch& stretch, const TextWidths& widths, bool down, bool select);
    // Any other key that may move the cursor, though it stays: the column
    // is forgotten, the height only once the cursor moved.
    void forgetColumn() {
        if (m_column)
            m_column->x.reset();
    }
    // Qt's box forgets where a run of page keys started once its cursor has
    // moved: one that went away and came back (typing, then Backspace)
    // starts a new run. Told of every key as it arrives.
    void forgetRunAwayFrom(qsizetype position) {
        if (m_column && m_column->position != position)
            m_column.reset();
    }

private:
    // Where across its line, and how far down the view, the cursor stood
    // before a run of Page Up and Page Down took it to `position`.
    struct Column {
        qsizetype position;
        std::optional<qreal> x;
        qreal top;
    };

    std::optional<Column> m_column;
};

} // namespace ui
