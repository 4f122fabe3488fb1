#include "draw_charts.h"

#include "colour.h"
#include "pie.h"
#include "wrapping.h"

namespace charts {

namespace {

void drawPie(ChartFigures& f, DrawingSurface& surface) {
    surface.setPenWidth(2);
    surface.setPenColour(clBlack);

    // Each colour starts at the running total of the sectors before it. The
    // totals wrap like the sum; one outside 0..627 is never met. Sector 5
    // has no test of its own: white takes whatever the truncations left.
    const std::int32_t redFrom = f.Sectors[0];
    const std::int32_t blueFrom = wrappingAdd(redFrom, f.Sectors[1]);
    const std::int32_t greenFrom = wrappingAdd(blueFrom, f.Sectors[2]);
    const std::int32_t whiteFrom = wrappingAdd(greenFrom, f.Sectors[3]);

    for (std::int32_t step = 0; step < PieSteps; ++step) {
        f.Step = step;
        // Four separate tests: where totals coincide the later colour wins.
        if (step == redFrom) {
            surface.setPenColour(clRed);
        }
        if (step == blueFrom) {
            surface.setPenColour(clBlue);
        }
        if (step == greenFrom) {
            surface.setPenColour(clGreen);
        }
        if (step == whiteFrom) {
            surface.setPenColour(clWhite);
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
    f.LineX = 240;
    for (std::size_t i = 0; i < 5; ++i) {
        f.Step = static_cast<std::int32_t>(i + 1);
        surface.lineTo(f.LineX, wrappingSub(150, wrappingMul(f.Values[i], f.LineFactor)));
        f.LineX = wrappingAdd(f.LineX, 40);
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
        f.BarRects[i] = {50 + offset, 400, 120 + offset,
                         wrappingSub(400, wrappingMul(f.Values[i], f.BarFactor))};
    }
    for (std::size_t i = 0; i < 5; ++i) {
        surface.setBrushColour(ChartColours[i]);
        surface.fillRect(f.BarRects[i]);
    }
}

} // namespace

void DrawCharts(ChartFigures& figures, DrawingSurface& surface) {
    surface.repaintWindow();
    drawPie(figures, surface);
    drawLineChart(figures, surface);
    drawBarChart(figures, surface);
}

} // namespace charts
