#pragma once

#include "charts/drawing_surface.h"

#include <cstdint>

namespace bench {

// A surface that draws nothing: drawCharts onto it costs what the routine
// itself costs (its loop, the pie's end points, the virtual calls).
class NullSurface final : public charts::DrawingSurface {
public:
    void repaintWindow() override {}
    void setPenWidth(std::int32_t /*width*/) override {}
    void setPenColour(charts::Colour /*colour*/) override {}
    void moveTo(std::int32_t /*x*/, std::int32_t /*y*/) override {}
    void lineTo(std::int32_t /*x*/, std::int32_t /*y*/) override {}
    void setBrushColour(charts::Colour /*colour*/) override {}
    void fillRect(const charts::Rect& /*rect*/) override {}
};

} // namespace bench
