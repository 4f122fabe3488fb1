#pragma once

#include "charts/drawing_surface.h"

#include <cstdint>

namespace charts {

// A surface that draws nothing. drawCharts onto it still writes what the
// drawing leaves in the figures (step, lineX, barRects), and costs only what
// the routine itself costs (its loop, the pie's end points, the virtual calls).
class NullSurface final : public DrawingSurface {
public:
    void repaintWindow() override {}
    void setPenWidth(std::int32_t /*width*/) override {}
    void setPenColour(Colour /*colour*/) override {}
    void moveTo(std::int32_t /*x*/, std::int32_t /*y*/) override {}
    void lineTo(std::int32_t /*x*/, std::int32_t /*y*/) override {}
    void setBrushColour(Colour /*colour*/) override {}
    void fillRect(const Rect& /*rect*/) override {}
};

} // namespace charts
