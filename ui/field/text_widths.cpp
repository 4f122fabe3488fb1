#include "ui/field/text_widths.h"

#include "ui/field/text_navigation.h"

#include <QTextLayout>

#include <cmath>

namespace ui {

// For now every measurement lays out the whole line: exact, and slow.
struct TextWidths::Tables {};

namespace {

struct LaidOutLine {
    QTextLayout layout;
    qsizetype start;
};

void layOut(LaidOutLine& line, const TextBuffer& text, const QFont& font, qsizetype position) {
    line.start = lineStart(text, position);
    line.layout.setText(text.mid(line.start, lineEnd(text, position) - line.start));
    line.layout.setFont(font);
    line.layout.beginLayout();
    line.layout.createLine();
    line.layout.endLayout();
}

qreal xOf(const LaidOutLine& line, qsizetype position) {
    return line.layout.lineAt(0).cursorToX(int(position - line.start));
}

} // namespace

TextWidths::TextWidths(const QFont& font)
    : m_font(font)
    , m_tables(std::make_unique<Tables>()) {}

TextWidths::~TextWidths() = default;

qreal TextWidths::width(const TextBuffer& text, qsizetype from, qsizetype to) const {
    LaidOutLine line;
    layOut(line, text, m_font, from);
    return xOf(line, to) - xOf(line, from);
}

qsizetype TextWidths::positionAt(const TextBuffer& text, qsizetype from, qsizetype to,
                                 qreal x) const {
    LaidOutLine line;
    layOut(line, text, m_font, from);
    const qreal start = xOf(line, from);
    for (qsizetype p = from; p < to; ++p)
        if (line.layout.isValidCursorPosition(int(p - line.start)) && xOf(line, p) - start >= x)
            return p;
    return to;
}

qsizetype TextWidths::nearestTo(const TextBuffer& text, qsizetype from, qsizetype to,
                                qreal x) const {
    LaidOutLine line;
    layOut(line, text, m_font, from);
    const qreal start = xOf(line, from);
    qsizetype best = from;
    for (qsizetype p = from; p <= to; ++p)
        if (line.layout.isValidCursorPosition(int(p - line.start)) &&
            std::abs(xOf(line, p) - start - x) < std::abs(xOf(line, best) - start - x))
            best = p;
    return best;
}

} // namespace ui
