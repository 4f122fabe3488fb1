// The pie's radial end points against a table computed once in extended
// precision, so a maths library that moved one end point would be caught.

#include "charts/pie.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr std::array<charts::Point, 628> pinnedEndPoints{{
#include "tests/charts/pie_end_points.inc"
}};

TEST(PieEndPoints, MatchThePinnedTable) {
    for (std::int32_t step = 0; step < charts::PieSteps; ++step) {
        EXPECT_EQ(charts::pieEndPoint(step), pinnedEndPoints[static_cast<std::size_t>(step)])
            << "step " << step;
    }
}

TEST(PieEndPoints, StartAtThreeOClockAndTurnClockwise) {
    EXPECT_EQ(charts::pieEndPoint(0), (charts::Point{135, 75}));
    EXPECT_EQ(charts::pieEndPoint(157), (charts::Point{75, 134})); // just short of six o'clock
    EXPECT_EQ(charts::pieEndPoint(627), (charts::Point{134, 74})); // just short of the first
}

} // namespace
