#include "charts/pie.h"

#include <array>
#include <cmath>

namespace charts {

namespace {

// Double precision gives the same 628 end points as extended precision, and
// so does any libm good to about an ulp, fused multiply-add or not: apart
// from step 0, which is exact, no end point lies within 1.9e-5 of a whole
// number, and the roundings move one by less than 1e-13. Unlike the shares
// and scales, this is floating point, so the tests pin the end points in a
// checked-in table: a libm that moved one would be caught.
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
