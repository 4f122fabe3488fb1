/*
 * Qt's plain layout does the measuring; a stored width, when there is one, replaces only the width
 * it reports.
 */
#include "ui/field/box_layout.h"

namespace ui {

BoxLayout::BoxLayout(QTextDocument* document)
    : QPlainTextDocumentLayout(document) {}

void BoxLayout::setDocumentWidth(std::optional<qreal> width) {
    // Stored before the signal, whose argument documentSize() computes from it.
    m_width = width;
    emit documentSizeChanged(documentSize()); // the box sets its scroll bars again
}

void BoxLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    // The base class goes first, so that laidOut() finds the change already laid out.
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    emit laidOut();
}

QSizeF BoxLayout::documentSize() const {
    const QSizeF size = QPlainTextDocumentLayout::documentSize();
    return m_width ? QSizeF(*m_width, size.height()) : size;
}

} // namespace ui
