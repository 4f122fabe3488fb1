#pragma once

#include "canvas/line_spans.h"
#include "canvas/rect_set.h"
#include "charts/drawing_surface.h"

#include <QImage>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <vector>

class QPainter;
class QWidget;

namespace canvas {

// The window's canvas: the chart drawing lands in a persistent layer the size
// of the client area, transparent where nothing was drawn, which the client
// area's paintEvent lays over its background. So the charts survive exposes
// and resizes until the next repaintWindow() clears them. The layer has the
// target's device pixel ratio, so lines stay crisp on a scaled screen.
// Nothing is allocated before the first repaintWindow(); what is drawn
// before it is dropped (the pen position still moves).
//
// Lines come out as QPainter draws them, but each is rasterised only once:
// its spans are kept (LineSpanCache) and copied in the pen's colour when it
// recurs. Lines wait in a short series and are written together, each pixel
// once under the last line that covers it, before anything else is drawn
// and whenever the layer is shown or handed out. Fills on a whole-number
// pixel ratio are written row by row. The canvas remembers where it drew, so
// a clear and the repaints it asks of the target cover only that.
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

    // Called from the target's paintEvent: shows the layer at (0, 0).
    void paint(QPainter& painter) const;
    // The layer as drawn so far; null before the first repaintWindow().
    QImage image() const;

private:
    struct WaitingLine {
        const LineSpanCache::Shape* shape;
        std::uint32_t pixel;
    };

    // Writes the waiting lines into the layer.
    void writeWaitingLines() const;
    // Notes device pixels drawn: to be cleared, and repainted.
    void drawn(const QRect& device);
    void requestRepaint(const QRect& device);

    QPointer<QWidget> m_target;
    // The layer, the lines waiting for it and what lays them out: showing
    // or handing out the layer first writes the waiting lines.
    mutable QImage m_layer; // allocated by the first repaintWindow()
    mutable std::vector<WaitingLine> m_waiting;
    mutable LineSpanCache m_lines;
    QSize m_logicalSize; // the target's size when the layer was cleared
    std::int32_t m_penWidth = 1;
    charts::Colour m_penColour = charts::black;
    charts::Colour m_brushColour = charts::white;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;

    RectSet m_drawn; // device pixels drawn since the last clear
    // Device pixels asked to be repainted since the target last painted; a
    // paint answers them all, so paint() forgets them. One rectangle: Qt
    // lays an image into a rectangle fast, into a region of several slowly.
    mutable QRect m_requested;
};

} // namespace canvas
