#pragma once

#include "charts/drawing_surface.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSize>

#include <cstdint>

class QWidget;

namespace canvas {

// The window's canvas: the chart drawing lands in a layer the size of the
// client area, at the target's device pixel ratio so that lines stay crisp on
// a scaled screen, and transparent where nothing was drawn. The client area's
// paintEvent lays it over its background, so the charts survive exposes and
// resizes until the next repaintWindow() clears them. Nothing is allocated
// before the first repaintWindow(); what is drawn before it is dropped (the
// pen position still moves).
//
// Every line and fill is drawn with QPainter, aliased, one drawLine a line
// (Qt's strokes of several segments come out shifted when a point lies far
// off), after pixel_geometry.h has cut it to the layer. A painter stays open
// on the layer from the first drawing after a flush() to the next one, which
// ends it and asks the target to repaint what changed; until then the drawing
// need not have reached the layer. The canvas keeps one rectangle round what
// it drew since the last clear, so that a clear, and the repaint it asks for,
// cover only that.
class CanvasSurface final : public charts::DrawingSurface {
public:
    // target = the window's client-area widget. Should it go first, the
    // surface keeps its layer but no longer asks for repaints.
    explicit CanvasSurface(QWidget* target);

    void repaintWindow() override;
    void setPenWidth(std::int32_t width) override;
    void setPenColour(charts::Colour colour) override;
    void moveTo(std::int32_t x, std::int32_t y) override;
    void lineTo(std::int32_t x, std::int32_t y) override;
    void setBrushColour(charts::Colour colour) override;
    void fillRect(const charts::Rect& rect) override;

    // Puts everything drawn so far on the layer and asks the target to
    // repaint it: call it when a drawing is complete.
    void flush();

    // Called from the target's paintEvent: shows the layer at (0, 0).
    void paint(QPainter& painter) const;
    // The layer as of the last flush(); null before the first repaintWindow().
    const QImage& image() const { return m_layer; }
    // What was drawn since the last repaintWindow(), in logical pixels: the
    // smallest rectangle round it, within the layer.
    QRect drawnArea() const { return m_drawn; }

private:
    // The painter on the layer, begun if it was not.
    QPainter& painter();
    // Notes logical pixels drawn: to be cleared, and shown.
    void drawn(const QRect& logical);

    QPointer<QWidget> m_target;
    QImage m_layer; // allocated by the first repaintWindow()
    // Active between a drawing and the next flush(); declared after the
    // layer, so that it ends before the layer goes.
    QPainter m_painter;
    QSize m_logicalSize;   // the target's size when the layer was cleared
    bool m_penSet = false; // m_painter has the pen below
    std::int32_t m_penWidth = 1;
    charts::Colour m_penColour = charts::black;
    charts::Colour m_brushColour = charts::white;
    charts::Point m_position;
    // Logical pixels drawn on since the last clear, and changed since the
    // last flush(): a clear and a repaint need cover no more.
    QRect m_drawn;
    QRect m_unshown;
};

} // namespace canvas
