// The ordered drawing of the three charts, compared operation by operation on
// a recording surface.

#include "charts/chart_figures.h"
#include "charts/draw_charts.h"
#include "charts/pie.h"
#include "tests/charts/recording_surface.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using charts::ChartFigures;
using testing_support::RecordingSurface;

namespace {

using Five = std::array<std::int32_t, 5>;
using Operations = std::vector<std::string>;

// Whole entries as RecordingSurface writes them, so a switch can be pushed into an expected list
// unchanged.
const std::string black = "penColour 0,0,0";
const std::string red = "penColour 255,0,0";
const std::string blue = "penColour 0,0,255";
const std::string green = "penColour 0,128,0";
const std::string white = "penColour 255,255,255";

// The pie as it must be drawn, with the given pen colour changes before the
// line of their step.
Operations expectedPie(const std::multimap<std::int32_t, std::string>& switches) {
    Operations ops{"penWidth 2", black};
    for (std::int32_t step = 0; step < charts::PieSteps; ++step) {
        // A multimap keeps entries with equal keys in the order they were inserted, so {251, red},
        // {251, blue}, {251, green} come out in that order, all before the two operations of step
        // 251.
        const auto [first, last] = switches.equal_range(step);
        for (auto it = first; it != last; ++it) {
            ops.push_back(it->second);
        }
        // The end point comes from the program's own pieEndPoint, so this list checks order and
        // pen switches; test_pie.cpp pins the coordinates themselves.
        const charts::Point end = charts::pieEndPoint(step);
        ops.push_back("moveTo 75,75");
        ops.push_back("lineTo " + RecordingSurface::point(end.x, end.y));
    }
    return ops;
}

// No pen colour appears in this list: the chart is drawn in whatever colour the pie left behind.
Operations expectedLineChart(const Five& ys) {
    Operations ops{"penWidth 1", "moveTo 200,20", "lineTo 200,150", "lineTo 400,150",
                   "moveTo 200,150"};
    for (std::size_t i = 0; i < 5; ++i) {
        // The points stand at x 240, 280, 320, 360 and 400, and the first line starts from the
        // origin at 200,150.
        ops.push_back("lineTo " + RecordingSurface::point(240 + 40 * static_cast<int>(i), ys[i]));
    }
    return ops;
}

// The bottoms are the rectangles' fourth numbers. Each is 400 less value times bar factor, so a
// value above 0 normally gives a number smaller than the top of 400: 10 * 4 gives 360.
Operations expectedBarChart(const Five& bottoms) {
    Operations ops{"penWidth 2", "moveTo 48,190", "lineTo 48,402", "lineTo 402,402"};
    const char* brushes[] = {"0,0,0", "255,0,0", "0,0,255", "0,128,0", "255,255,255"};
    for (std::size_t i = 0; i < 5; ++i) {
        // Bars touch: the lefts are 50, 120, 190, 260 and 330, and the last right edge is 400.
        const int left = 50 + 70 * static_cast<int>(i);
        ops.push_back(std::string("brushColour ") + brushes[i]);
        ops.push_back("fillRect " + std::to_string(left) + ",400," + std::to_string(left + 70) +
                      "," + std::to_string(bottoms[i]));
    }
    return ops;
}

Operations concat(std::initializer_list<Operations> parts) {
    Operations all;
    for (const Operations& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(drawCharts, TenToFiftyDrawsTheCompleteList) {
    ChartFigures f;
    charts::computeFigures(f, {10, 20, 30, 40, 50});
    RecordingSurface surface;
    charts::drawCharts(f, surface);

    // The sectors 41, 83, 125, 167 and 209 add up to 41, 124, 249, 416 and 625. The first four
    // totals switch the pen; the fifth switches nothing, so white lasts to the end of the pie.
    const Operations expected = concat({
        {"repaint"},
        expectedPie({{41, red}, {124, blue}, {249, green}, {416, white}}),
        expectedLineChart({130, 110, 90, 70, 50}),
        expectedBarChart({360, 320, 280, 240, 200}),
    });
    EXPECT_EQ(surface.operations, expected);

    // One advance of 40 past the last point, which is at x 400.
    EXPECT_EQ(f.lineX, 440);
    EXPECT_EQ(f.step, 5);
    EXPECT_EQ(f.barRects[0], (charts::Rect{50, 400, 120, 360}));
    EXPECT_EQ(f.barRects[4], (charts::Rect{330, 400, 400, 200}));
    // The surface is left with these for the next press.
    EXPECT_EQ(surface.penWidth, 2);
    EXPECT_EQ(surface.penColour, charts::white);
    EXPECT_EQ(surface.brushColour, charts::white);
}

// Sectors and factors are given outright, not derived from the values, so a row can hold
// combinations that computeFigures would not produce, such as five values of 1 with every sector
// 0.
struct DrawingRow {
    const char* name;
    Five values;
    Five sectors;
    std::int32_t lineFactor;
    std::int32_t barFactor;
    // Keyed by the running totals of the first four sectors. A total that no step equals is left
    // out: in wrapped_totals they are 2147483647, -2, 0 and 10, so just green and white remain.
    std::multimap<std::int32_t, std::string> switches;
    // Each is 150 less value times line factor, in 32 bits: 4 * 28 gives 38.
    Five polylineYs;
    // Each is 400 less value times bar factor, and the subtraction wraps too: 400 less INT32_MIN
    // is -2147483248.
    Five barBottoms;
};

const DrawingRow drawingRows[] = {
    {"all_ones",
     {1, 1, 1, 1, 1},
     {125, 125, 125, 125, 125},
     140,
     200,
     {{125, red}, {250, blue}, {375, green}, {500, white}},
     {10, 10, 10, 10, 10},
     {200, 200, 200, 200, 200}},
    // A first sector of 0 turns the pen red before the first line.
    {"first_sector_empty",
     {0, 5, 5, 5, 5},
     {0, 157, 157, 157, 157},
     28,
     40,
     {{0, red}, {157, blue}, {314, green}, {471, white}},
     {150, 10, 10, 10, 10},
     {400, 200, 200, 200, 200}},
    // Coinciding totals switch in order at the same step: the later colour wins.
    {"coinciding_totals",
     {4, 0, 0, 1, 5},
     {251, 0, 0, 62, 314},
     28,
     40,
     {{251, red}, {251, blue}, {251, green}, {313, white}},
     {38, 150, 150, 122, 10},
     {240, 400, 400, 360, 200}},
    {"all_sectors_empty_at_zero",
     {1, 1, 1, 1, 1},
     {0, 0, 0, 0, 0},
     1,
     1,
     {{0, red}, {0, blue}, {0, green}, {0, white}},
     {149, 149, 149, 149, 149},
     {399, 399, 399, 399, 399}},
    // Negative totals are never met: black throughout, and the line chart and
    // the bar axes are drawn in black too.
    {"negative_totals_never_met",
     {1, 1, 1, 1, -10},
     {-104, -104, -104, -104, 1046},
     140,
     200,
     {},
     {10, 10, 10, 10, 1550},
     {200, 200, 200, 200, 2400}},
    // Totals wrap in 32 bits: red and blue never come, green wraps round to 0.
    {"wrapped_totals",
     {1, 1, 1, 1, 1},
     {2147483647, 2147483647, 2, 10, 0},
     0,
     0,
     {{0, green}, {10, white}},
     {150, 150, 150, 150, 150},
     {400, 400, 400, 400, 400}},
    // Products wrap in 32 bits: 2^30 * 4 is 0; 2^30 * 2 is INT32_MIN.
    {"wrapped_products",
     {1073741824, -1073741824, 3, 1, 1},
     {125, 125, 125, 125, 125},
     4,
     2,
     {{125, red}, {250, blue}, {375, green}, {500, white}},
     {150, 150, 138, 146, 146},
     {-2147483248, -2147483248, 394, 398, 398}},
};

class Drawing : public testing::TestWithParam<DrawingRow> {};

TEST_P(Drawing, FollowsTheFigures) {
    const DrawingRow& row = GetParam();
    ChartFigures f;
    // Set by hand, without computeFigures, so that the row's sectors and factors reach the drawing
    // as they stand.
    f.values = row.values;
    f.sectors = row.sectors;
    f.lineFactor = row.lineFactor;
    f.barFactor = row.barFactor;
    RecordingSurface surface;
    charts::drawCharts(f, surface);

    const Operations expected = concat({
        {"repaint"},
        expectedPie(row.switches),
        expectedLineChart(row.polylineYs),
        expectedBarChart(row.barBottoms),
    });
    // Equal sizes must hold before the loop indexes both lists. Comparing one by one then stops at
    // the first difference and names its position, instead of printing two very long lists.
    ASSERT_EQ(surface.operations.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(surface.operations[i], expected[i]) << "operation " << i;
    }
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Figures, Drawing, testing::ValuesIn(drawingRows),
                         [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

TEST(drawCharts, KeepsThePenOfTheLastDrawingWhenNoColourIsMet) {
    ChartFigures f;
    f.values = {1, 1, 1, 1, 1};
    // The totals run from -1 down to -4 and no step is negative, so the black set at the start of
    // the pie stays.
    f.sectors = {-1, -1, -1, -1, -1};
    RecordingSurface surface;
    charts::drawCharts(f, surface);
    EXPECT_EQ(surface.penColour, charts::black);
    EXPECT_EQ(surface.penWidth, 2);
    EXPECT_EQ(surface.brushColour, charts::white);
}

} // namespace
