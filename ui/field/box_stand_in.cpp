#include "ui/field/box_stand_in.h"

#include "ui/field/field_box.h"

#include <QPainter>
#include <QTextLayout>
#include <QWidget>

namespace ui {

void BoxStandIn::paint(QPainter& painter, const QWidget& field, const QRect& view,
                       const QString& text) {
    const QPalette& palette = field.palette(); // in the colour group the box would paint in
    painter.save();
    painter.setClipRect(view, Qt::IntersectClip);
    // The box's view fills itself with the base colour.
    painter.fillRect(view, palette.brush(QPalette::Base));
    // As Qt's plain text layout lays out a block: the document's own text
    // option but for the wrapping, which the box turns off, the line at the
    // document's margin across and at the top of the block, which the box
    // draws a margin down.
    const qreal margin = FieldBox::DocumentMargin;
    // The box's document was made in the application's font, and the box's
    // own font does not reach a document it is given: that is the font its
    // text is drawn in.
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(view.width() - 2 * margin);
    line.setPosition({margin, 0});
    layout.endLayout();
    painter.setPen(palette.text().color());
    layout.draw(&painter, QPointF(view.topLeft()) + QPointF(0, margin));
    painter.restore();
}

} // namespace ui
