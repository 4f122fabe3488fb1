#pragma once

#include "charts/chart_figures.h"
#include "charts/drawing_surface.h"

namespace charts {

// Draws the three charts of the figures onto the surface, at fixed pixel
// positions: after clearing the window, the pie of 628 radial lines (centre
// 75, 75, radius 60), the line chart over its axes at the top middle and the
// bar chart of five filled bars over its axes below. Writes Step, LineX and
// BarRects of the figures.
void drawCharts(ChartFigures& figures, DrawingSurface& surface);

} // namespace charts
