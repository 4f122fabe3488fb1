#pragma once

#include "charts/extended.h"
#include "charts/geometry.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace charts {

// Everything the three charts are drawn from: the five values of the last
// press and what is derived from them. The main window owns one for the whole
// run; it starts at zero and every press overwrites it. Arrays hold value i
// (1 to 5) at index i - 1.
struct ChartFigures {
    std::int32_t barFactor = 0;  // bar chart scale: pixels per unit of value
    std::int32_t lineFactor = 0; // line chart scale: pixels per unit of value
    std::int32_t largest = 0;    // the largest of 0 and the five values
    std::int32_t sum = 0;        // sum of the five values, wrapping
    std::int32_t step = 0;       // the loop counter shared by the figure and chart loops
    std::int32_t lineX = 0;      // x cursor of the line chart's polyline
    std::array<std::int32_t, 5> values{};
    std::array<std::int32_t, 5> sectors{}; // pie sectors, in steps of 0.01 radian
    Extended angleFactor;                  // 628 / Sum
    std::array<Rect, 5> barRects{};

    friend bool operator==(const ChartFigures&, const ChartFigures&) = default;
};

// An arithmetic failure while the figures are computed. It breaks the press
// off before anything is drawn, and its message is what the user is shown.
class ArithmeticError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* divisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* invalidOperationMessage = "Invalid floating point operation";

// Computes every figure from five values, in the order the press does it:
// sum, angle factor, sectors, largest value, line and bar factors. Any five
// 32-bit values are accepted. Throws ArithmeticError when the sum is 0, when a
// sector does not fit in 32 bits, or when no value is above 0; the figure
// being computed is then not stored, those already computed keep their new
// values and the rest keep what the previous press left.
void computeFigures(ChartFigures& figures, const std::array<std::int32_t, 5>& values);

} // namespace charts
