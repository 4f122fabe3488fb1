#pragma once

#include "ui/field/text_buffer.h"

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace ui {

// How wide a text's widest lines are, for the field's edit box, which holds
// only pieces of a long text but must scroll over its widest line as Qt's
// box does. A long text is measured whole once; after that, each change
// told of (where, how much taken out, how much put in) costs the lines it
// touched only: their widths are measured again, those of the others kept.
// Keeps the 16 widest lines, and how wide at most any line left out is: as
// long as a kept line other than the one asked about is at least that wide,
// it is the widest; only when edits have taken out every such line is the
// text measured whole again.
class WidestLines {
public:
    // The width of the line from..to, as Qt's box draws it.
    using Measure = std::function<qreal(qsizetype from, qsizetype to)>;

    // The widest line's width but that of the line starting at `except`, in
    // the text as of `revision`.
    qreal widestBut(const TextBuffer& text, quint64 revision, qsizetype except,
                    const Measure& measure);
    // The text, now at `revision` (one on from the last change told of),
    // had `removed` characters at `position` replaced by `added` others. A
    // revision missed means the text is measured whole again.
    void changed(qsizetype position, qsizetype removed, qsizetype added, quint64 revision);
    // The text, now at `revision`, changed within the line starting at
    // `lineStart` only, no line break put in or taken out, and grew by
    // `growth` characters (fewer than none for a removal).
    void changedWithin(qsizetype lineStart, qsizetype growth, quint64 revision);

private:
    struct Line {
        qsizetype start;
        qsizetype end;
        qreal width;
    };
    // Where the text changed since it was last measured, in the text as it
    // is now.
    struct Span {
        qsizetype from;
        qsizetype to;
    };

    void measureAll(const TextBuffer& text, const Measure& measure);
    void keep(const Line& line);
    void record(qsizetype position, qsizetype removed, qsizetype added, quint64 revision);
    std::optional<qreal> keptWidestBut(qsizetype except) const;

    static constexpr std::size_t kKept = 16;
    static constexpr std::size_t kSpans = 64;

    bool m_known = false;
    quint64 m_revision = 0;
    std::vector<Line> m_widest; // widest first
    qreal m_floor = 0;          // no line not kept is wider
    std::vector<Span> m_changed;
};

} // namespace ui
