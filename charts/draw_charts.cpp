#include "charts/draw_charts.h"

#include "charts/colour.h"
#include "charts/pie.h"
#include "charts/wrapping.h"

namespace charts {

namespace {

void drawPie(ChartFigures& f, DrawingSurface& surface) {
    surface.setPenWidth(2);
    surface.setPenColour(black);

    // Each colour starts at the running total of the sectors before it. The
    // totals wrap like the sum; one outside 0..627 is never met. Sector 5
    // has no test of its own: white takes whatever the truncations left.
    const std::int32_t redFrom = f.sectors[0];
    const std::int32_t blueFrom = wrappingAdd(redFrom, f.sectors[1]);
    const std::int32_t greenFrom = wrappingAdd(blueFrom, f.sectors[2]);
    const std::int32_t whiteFrom = wrappingAdd(greenFrom, f.sectors[3]);

    for (std::int32_t step = 0; step < PieSteps; ++step) {
        f.step = step;
        // Four separate tests: where totals coincide the later colour wins.
        if (step == redFrom) {
            surface.setPenColour(red);
        }
        if (step == blueFrom) {
            surface.setPenColour(blue);
        }
        if (step == greenFrom) {
            surface.setPenColour(green);
        }
        if (step == whiteFrom) {
            surface.setPenColour(white);
        }
        const Point end = pieEndPoint(step);
        surface.moveTo(75, 75);
        surface.lineTo(end.x, end.y);
    }
}

// Drawn in whatever pen colour the pie left.
void drawLineChart(ChartFigures& f, DrawingSurface& surface) {
    surface.setPenWidth(1);
    surface.moveTo(200, 20);
    surface.lineTo(200, 150);
    surface.lineTo(400, 150);

    // The polyline starts at the origin of the axes.
    surface.moveTo(200, 150);
    f.lineX = 240;
    for (std::size_t i = 0; i < 5; ++i) {
        f.step = static_cast<std::int32_t>(i + 1);
        surface.lineTo(f.lineX, wrappingSub(150, wrappingMul(f.values[i], f.lineFactor)));
        f.lineX = wrappingAdd(f.lineX, 40);
    }
}

void drawBarChart(ChartFigures& f, DrawingSurface& surface) {
    surface.setPenWidth(2);
    surface.moveTo(48, 190);
    surface.lineTo(48, 402);
    surface.lineTo(402, 402);

    // Top stays on the baseline and Bottom is the bar's upper edge, so a
    // positive height has its Top below its Bottom.
    for (std::size_t i = 0; i < 5; ++i) {
        const auto offset = static_cast<std::int32_t>(70 * i);
        f.barRects[i] = {50 + offset, 400, 120 + offset,
                         wrappingSub(400, wrappingMul(f.values[i], f.barFactor))};
    }
    for (std::size_t i = 0; i < 5; ++i) {
        surface.setBrushColour(chartColours[i]);
        surface.fillRect(f.barRects[i]);
    }
}

} // namespace

void drawCharts(ChartFigures& figures, DrawingSurface& surface) {
    surface.repaintWindow();
    drawPie(figures, surface);
    drawLineChart(figures, surface);
    drawBarChart(figures, surface);
}

} // namespace charts
