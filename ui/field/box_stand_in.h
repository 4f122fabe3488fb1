#pragma once

#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace ui {

// What the numeric field's edit box draws of the field's text, drawn by the
// field itself before the box is made (see LateBox): the box's background
// and its one line of text, laid out as the box's document lays it out (its
// margin, no wrapping, the leading included, the document's font) and drawn
// in the field's palette, which the box takes too. The box is not focused then, so
// there is no cursor, and no selection is shown.
class BoxStandIn {
public:
    // Draws `text` on `painter`, which paints on `field`, as the box would
    // draw it in its view at `view` (in the field's coordinates).
    static void paint(QPainter& painter, const QWidget& field, const QRect& view,
                      const QString& text);
};

} // namespace ui
