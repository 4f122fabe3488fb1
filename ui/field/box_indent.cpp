/*
 * Reserves horizontal room in a line with an inline text object: format() marks a character with
 * an object type and a width, and the document's layout asks the handler registered for that type
 * how big it is.
 */
#include "ui/field/box_indent.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace ui {

namespace {

constexpr int kObjectType = QTextFormat::UserObject + 1;
constexpr int kWidth = QTextFormat::UserProperty + 1;

} // namespace

BoxIndent::BoxIndent(QTextDocument* document)
    : QObject(document) {
    document->documentLayout()->registerHandler(kObjectType, this);
}

QTextCharFormat BoxIndent::format(qreal width) {
    QTextCharFormat format;
    format.setObjectType(kObjectType);
    format.setProperty(kWidth, width);
    return format;
}

QSizeF BoxIndent::intrinsicSize(QTextDocument*, int, const QTextFormat& format) {
    // No height: the line is as high as its text.
    return {format.doubleProperty(kWidth), 0};
}

// Paints nothing, as the blank only takes up room.
void BoxIndent::drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&) {}

} // namespace ui
