// The pie's radial end points against a table computed once in extended
// precision, so a maths library that moved one end point would be caught.

#include "charts/pie.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr std::array<charts::Point, 628> pinnedEndPoints{{
#include "tests/charts/pie_end_points.inc"
}};

// The closest any exact end point but the first comes to a whole number is
// 1.902409e-5 (step 157: y = 134.99998097591...), worked out for the angle
// the program forms (0.01 * step in double) both in long double and at 50
// digits. Moving one takes an error in cos or sin of 3e-7, over 1e9 ulps:
// the table holds on any sound platform and catches one that is not.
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
