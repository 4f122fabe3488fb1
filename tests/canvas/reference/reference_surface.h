#pragma once

#include "charts/drawing_surface.h"
#include "tests/canvas/reference/reference_layer.h"

#include <QPointer>

class QWidget;

namespace reference {

// The drawing surface the canvas is held to: it takes the chart's operations
// as the canvas does, with its own pen, brush and position, and draws them
// on a ReferenceLayer of the target's size and device pixel ratio, taken at
// each repaintWindow(). Before the first one there is no layer.
class ReferenceSurface final : public charts::DrawingSurface {
public:
    explicit ReferenceSurface(const QWidget* target);

    void repaintWindow() override;
    void setPenWidth(std::int32_t width) override { m_penWidth = width; }
    void setPenColour(charts::Colour colour) override { m_penColour = colour; }
    void moveTo(std::int32_t x, std::int32_t y) override;
    void lineTo(std::int32_t x, std::int32_t y) override;
    void setBrushColour(charts::Colour colour) override { m_brushColour = colour; }
    void fillRect(const charts::Rect& rect) override;

    const ReferenceLayer& layer() const { return m_layer; }

private:
    QPointer<const QWidget> m_target;
    ReferenceLayer m_layer;
    std::int32_t m_penWidth = 1;
    charts::Colour m_penColour = charts::black;
    charts::Colour m_brushColour = charts::white;
    charts::Point m_position;
};

} // namespace reference
