#pragma once

#include "charts/colour.h"
#include "charts/geometry.h"

#include <cstdint>

namespace charts {

// What the chart drawing needs of the surface it draws on. The window's
// canvas implements it on screen; tests implement it to record every call.
//
// The surface carries a pen (solid, copy mode, width and colour), a brush
// colour and a current position, and keeps them from one drawing to the next.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // Clear the whole client area to the window's background at once, before
    // anything else is drawn.
    virtual void repaintWindow() = 0;
    virtual void setPenWidth(std::int32_t width) = 0;
    virtual void setPenColour(Colour colour) = 0;
    // Make (x, y) the current position without drawing.
    virtual void moveTo(std::int32_t x, std::int32_t y) = 0;
    // Draw from the current position to (x, y), the end point itself
    // excluded, and make (x, y) the current position.
    virtual void lineTo(std::int32_t x, std::int32_t y) = 0;
    virtual void setBrushColour(Colour colour) = 0;
    // Fill with the brush: left and top edges included, right and bottom
    // excluded, no outline. The edges arrive as they are, not reordered: a
    // rectangle whose Top lies below its Bottom fills the band between them.
    virtual void fillRect(const Rect& rect) = 0;

protected:
    DrawingSurface() = default;
    DrawingSurface(const DrawingSurface&) = default;
    DrawingSurface& operator=(const DrawingSurface&) = default;
};

} // namespace charts
