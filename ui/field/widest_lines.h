#pragma once

#include "ui/field/text_buffer.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <functional>

namespace ui {

// How wide a text's widest lines are, for the field's edit box, which holds
// only pieces of a long text but must scroll over its widest line as Qt's
// box does. A long text is measured whole once; after that, while it changes
// in one line only (the one being typed in, no line break put in or taken
// out), the other lines' widths are kept and only that line is measured
// again. Keeps the three widest lines, enough to leave one out and still
// know the widest of the rest.
class WidestLines {
public:
    // The width of the line from..to, as Qt's box draws it.
    using Measure = std::function<qreal(qsizetype from, qsizetype to)>;

    // The widest line's width but that of the line starting at `except`, in
    // the text as of `revision`.
    qreal widestBut(const TextBuffer& text, quint64 revision, qsizetype except,
                    const Measure& measure);
    // The text, now at `revision`, changed within the line starting at
    // `lineStart` only, no line break put in or taken out, and grew by
    // `growth` characters (fewer than none for a removal).
    void changedWithin(qsizetype lineStart, qsizetype growth, quint64 revision);

private:
    struct Line {
        qsizetype start;
        qreal width;
    };

    void measureAll(const TextBuffer& text, const Measure& measure);

    bool m_known = false;
    quint64 m_revision = 0;
    qsizetype m_changed = -1; // the one line changed since, left out of m_widest
    std::array<Line, 3> m_widest{};
    std::size_t m_count = 0;
};

} // namespace ui
