#include "charts/pie.h"

#include <array>
#include <cmath>

namespace charts {

namespace {

// Double precision gives the same 628 end points as extended precision; the
// end points are pinned by a checked-in table in the tests, so a libm that
// moved one would be caught.
Point computeEndPoint(std::int32_t step) {
    const double angle = 0.01 * step;
    // Both lie within 15..135, so the conversions are in range.
    return {static_cast<std::int32_t>(std::trunc(75.0 + 60.0 * std::cos(angle))),
            static_cast<std::int32_t>(std::trunc(75.0 + 60.0 * std::sin(angle)))};
}

// Computed on first use, so that start-up does not pay for it.
const std::array<Point, PieSteps>& endPoints() {
    static const std::array<Point, PieSteps> table = [] {
        std::array<Point, PieSteps> points{};
        for (std::int32_t step = 0; step < PieSteps; ++step) {
            points[static_cast<std::size_t>(step)] = computeEndPoint(step);
        }
        return points;
    }();
    return table;
}

} // namespace

Point pieEndPoint(std::int32_t step) {
    return endPoints().at(static_cast<std::size_t>(step));
}

} // namespace charts
