// The figures of a press: sums, sectors and scales from five values, and what
// is left behind when the arithmetic fails part way.

#include "charts/chart_figures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using charts::ArithmeticError;
using charts::ChartFigures;
using charts::computeFigures;

namespace {

using Five = std::array<std::int32_t, 5>;

struct FiguresRow {
    const char* name;
    Five values;
    std::int32_t sum;
    Five sectors;
    std::int32_t largest;
    std::int32_t lineFactor;
    std::int32_t barFactor;
};

const FiguresRow figureRows[] = {
    {"all_ones", {1, 1, 1, 1, 1}, 5, {125, 125, 125, 125, 125}, 1, 140, 200},
    {"ten_to_fifty", {10, 20, 30, 40, 50}, 150, {41, 83, 125, 167, 209}, 50, 2, 4},
    // 45 * 628 / 60 is exactly 471, but the rounded product falls just below.
    {"exact_471_rounds_below", {45, 5, 5, 4, 1}, 60, {470, 52, 52, 41, 10}, 45, 3, 4},
    // Double precision would give 470 here.
    {"extended_reaches_471", {21, 4, 1, 1, 1}, 28, {471, 89, 22, 22, 22}, 21, 6, 9},
    {"factors_are_truncated", {3, 3, 3, 2, 1}, 12, {157, 157, 157, 104, 52}, 3, 46, 66},
    {"largest_inputs",
     {10000, 10000, 10000, 10000, 1},
     40001,
     {156, 156, 156, 156, 0},
     10000,
     0,
     0},
    {"largest_140", {140, 1, 1, 1, 1}, 144, {610, 4, 4, 4, 4}, 140, 1, 1},
    {"largest_141", {141, 1, 1, 1, 1}, 145, {610, 4, 4, 4, 4}, 141, 0, 1},
    {"largest_200", {1, 1, 1, 1, 200}, 204, {3, 3, 3, 3, 615}, 200, 0, 1},
    {"largest_201", {1, 1, 201, 1, 1}, 205, {3, 3, 615, 3, 3}, 201, 0, 0},
    // A negative sum with a value above 0 draws whatever shapes result.
    {"negative_sum", {1, 1, 1, 1, -10}, -6, {-104, -104, -104, -104, 1046}, 1, 140, 200},
    // The largest value in each position the rows above leave out, alone and
    // shared: a scan that skips a position gets one of these wrong.
    {"largest_second", {3, 9, 4, 1, 2}, 19, {99, 297, 132, 33, 66}, 9, 15, 22},
    {"largest_fourth", {5, 2, 6, 12, 1}, 26, {120, 48, 144, 289, 24}, 12, 11, 16},
    {"equal_largest_second_and_fourth", {4, 7, 2, 7, 6}, 26, {96, 169, 48, 169, 144}, 7, 20, 28},
    {"equal_largest_first_third_fourth", {7, 3, 7, 7, 2}, 26, {169, 72, 169, 169, 48}, 7, 20, 28},
    {"equal_largest_last_three", {2, 3, 7, 7, 7}, 26, {48, 72, 169, 169, 169}, 7, 20, 28},
    // The only value above 0 among negative ones.
    {"only_fourth_above_zero", {-2, -7, -1, 31, -5}, 16, {-78, -274, -39, 1216, -196}, 31, 4, 6},
};

class Figures : public testing::TestWithParam<FiguresRow> {};

TEST_P(Figures, ComeOutAsExpected) {
    const FiguresRow& row = GetParam();
    ChartFigures f;
    computeFigures(f, row.values);
    EXPECT_EQ(f.values, row.values);
    EXPECT_EQ(f.sum, row.sum);
    EXPECT_EQ(f.sectors, row.sectors);
    EXPECT_EQ(f.largest, row.largest);
    EXPECT_EQ(f.lineFactor, row.lineFactor);
    EXPECT_EQ(f.barFactor, row.barFactor);
    EXPECT_EQ(f.angleFactor,
              charts::Extended::fromInt32(628) / charts::Extended::fromInt32(row.sum));
}

INSTANTIATE_TEST_SUITE_P(Press, Figures, testing::ValuesIn(figureRows),
                         [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

// A failure leaves the figure it was computing unstored, keeps those this
// press already computed, and leaves the rest as the previous press left them.
class FailedPress : public testing::Test {
protected:
    void SetUp() override {
        computeFigures(figures, {10, 20, 30, 40, 50});
        previous = figures;
    }

    std::string failWith(const Five& values) {
        try {
            computeFigures(figures, values);
        } catch (const ArithmeticError& error) {
            return error.what();
        }
        ADD_FAILURE() << "no failure";
        return {};
    }

    ChartFigures figures;
    ChartFigures previous;
};

TEST_F(FailedPress, ZeroSumStopsBeforeTheAngleFactor) {
    EXPECT_EQ(failWith({1, 1, 1, 1, -4}), "Floating point division by zero");
    EXPECT_EQ(figures.values, (Five{1, 1, 1, 1, -4}));
    EXPECT_EQ(figures.sum, 0);
    EXPECT_EQ(figures.angleFactor, previous.angleFactor);
    EXPECT_EQ(figures.sectors, previous.sectors);
    EXPECT_EQ(figures.largest, previous.largest);
    EXPECT_EQ(figures.lineFactor, previous.lineFactor);
    EXPECT_EQ(figures.barFactor, previous.barFactor);
}

TEST_F(FailedPress, OversizedSectorKeepsTheSectorsBeforeIt) {
    // Sum 1: the third value times 628 leaves the int32 range.
    EXPECT_EQ(failWith({1, 2, 10000000, -10000001, -1}), "Invalid floating point operation");
    EXPECT_EQ(figures.sum, 1);
    EXPECT_EQ(figures.sectors,
              (Five{628, 1256, previous.sectors[2], previous.sectors[3], previous.sectors[4]}));
    EXPECT_EQ(figures.step, 3);
    EXPECT_EQ(figures.largest, previous.largest);
    EXPECT_EQ(figures.lineFactor, previous.lineFactor);
}

TEST_F(FailedPress, WrappedSumMakesTheFirstSectorOversized) {
    // 2147483647 + 2147483647 + 2 + 1 + 1 wraps to 2; 2147483647 * 314 does not fit.
    EXPECT_EQ(failWith({2147483647, 2147483647, 2, 1, 1}), "Invalid floating point operation");
    EXPECT_EQ(figures.sum, 2);
    EXPECT_EQ(figures.sectors, previous.sectors);
    EXPECT_EQ(figures.step, 1);
}

TEST_F(FailedPress, NoValueAboveZeroStopsAtTheScales) {
    // The sectors are computed; the scales then divide by a largest value of 0.
    EXPECT_EQ(failWith({-1, -1, -1, -1, -1}), "Floating point division by zero");
    EXPECT_EQ(figures.sum, -5);
    EXPECT_EQ(figures.angleFactor,
              charts::Extended::fromInt32(628) / charts::Extended::fromInt32(-5));
    EXPECT_EQ(figures.sectors, (Five{125, 125, 125, 125, 125}));
    EXPECT_EQ(figures.largest, 0);
    EXPECT_EQ(figures.lineFactor, previous.lineFactor);
    EXPECT_EQ(figures.barFactor, previous.barFactor);
}

TEST_F(FailedPress, NextPressRecoversFully) {
    failWith({1, 1, 1, 1, -4});
    computeFigures(figures, {10, 20, 30, 40, 50});
    EXPECT_EQ(figures, previous);
}

} // namespace
