#pragma once

#include "drawing_surface.h"

#include <QImage>
#include <QPointer>
#include <QSize>

#include <cstdint>

class QPainter;
class QWidget;

namespace ui {

// The window's canvas: the chart drawing lands in a persistent layer the size
// of the client area, transparent where nothing was drawn, which the client
// area's paintEvent lays over its background. So the charts survive exposes
// and resizes until the next repaintWindow() clears them. The layer has the
// target's device pixel ratio, so lines stay crisp on a scaled screen.
// Nothing is allocated before the first repaintWindow(); what is drawn
// before it is dropped (the pen position still moves).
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
    QPointer<QWidget> m_target;
    QImage m_layer;      // allocated by the first repaintWindow()
    QSize m_logicalSize; // the target's size when the layer was cleared
    std::int32_t m_penWidth = 1;
    charts::Colour m_penColour = charts::clBlack;
    charts::Colour m_brushColour = charts::clWhite;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
};

} // namespace ui
