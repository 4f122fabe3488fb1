#pragma once

#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>

class QTextDocument;

namespace ui {

// A blank of a given width at the start of a line of the field's edit box.
// The box holds only pieces of a long text's lines; a piece that starts
// within its line starts after such a blank, as wide as what Qt's box would
// draw before it less the same amount on every line, so that the pieces of
// neighbouring lines stand over each other as the whole lines would, and
// glyphs keep their fraction of a pixel.
class BoxIndent : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Draws the blanks of `document`, which owns it.
    explicit BoxIndent(QTextDocument* document);

    // The format of the object replacement character that makes a blank.
    static QTextCharFormat format(qreal width);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};

} // namespace ui
