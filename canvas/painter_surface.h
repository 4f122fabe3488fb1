#pragma once

#include "charts/drawing_surface.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>

class QWidget;

namespace canvas {

// Makes `layer` an ARGB image of the target's size at its device pixel ratio,
// the layer both surfaces draw on; true when it had to be made anew (its
// content is then undefined).
bool fitLayer(QImage& layer, const QWidget& target);

// Every operation drawn on its own with QPainter, onto a layer of the
// target's size and pixel ratio like the canvas's: each line through
// paintLine(), each fill clipped in 64 bits. It is what the canvas's cached
// drawing must match to the last device pixel, and the yardstick its speed
// is measured against. It asks its target for no repaints.
class PainterSurface final : public charts::DrawingSurface {
public:
    explicit PainterSurface(QWidget* target);

    void repaintWindow() override;
    void setPenWidth(std::int32_t width) override { m_penWidth = width; }
    void setPenColour(charts::Colour colour) override { m_penColour = colour; }
    void moveTo(std::int32_t x, std::int32_t y) override;
    void lineTo(std::int32_t x, std::int32_t y) override;
    void setBrushColour(charts::Colour colour) override { m_brushColour = colour; }
    void fillRect(const charts::Rect& rect) override;

    const QImage& image() const { return m_layer; }

private:
    QWidget* m_target;
    QImage m_layer;
    QSize m_logicalSize;
    std::int32_t m_penWidth = 1;
    charts::Colour m_penColour = charts::black;
    charts::Colour m_brushColour = charts::white;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
};

} // namespace canvas
