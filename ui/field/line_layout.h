#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <cmath>
#include <cstdint>

namespace ui {

// Qt's layout of a text as the field's edit box lays out one of its lines:
// one line, not wrapped, in the direction Qt would find for the text; and
// the x of a place on it in Qt's own 1/64 px. What the field's measures and
// the rules it reads from the running Qt are held to.
QTextLayout* layOut(QTextLayout& layout, const QString& text, const QFont& font);
inline std::int64_t fixedX(const QTextLayout& layout, qsizetype position) {
    // Qt's x is a whole number of 1/64 px held in a qreal: exact both ways.
    return std::llround(layout.lineAt(0).cursorToX(int(position)) * 64);
}

} // namespace ui
