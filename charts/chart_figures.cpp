/*
 * Derives the pie's sectors and the scales of the line and bar charts from five values, writing
 * each figure as soon as it is known. A failed step throws and leaves the later figures untouched.
 */
#include "charts/chart_figures.h"

#include "charts/wrapping.h"

namespace charts {

namespace {

Extended divideOrThrow(std::int32_t dividend, std::int32_t divisor) {
    // Tested here because Extended's own division answers zero for a zero divisor.
    if (divisor == 0) {
        throw ArithmeticError(divisionByZeroMessage);
    }
    return Extended::fromInt32(dividend) / Extended::fromInt32(divisor);
}

std::int32_t truncOrThrow(const Extended& value) {
    const std::optional<std::int32_t> whole = value.truncToInt32();
    if (!whole) {
        throw ArithmeticError(invalidOperationMessage);
    }
    return *whole;
}

} // namespace

void computeFigures(ChartFigures& figures, const std::array<std::int32_t, 5>& values) {
    ChartFigures& f = figures;
    f.values = values;

    // Each loop leaves its counter in Step on its last value, as the chart
    // loops do too.
    f.sum = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        f.step = static_cast<std::int32_t>(i + 1);
        f.sum = wrappingAdd(f.sum, f.values[i]);
    }

    f.angleFactor = divideOrThrow(628, f.sum);

    for (std::size_t i = 0; i < 5; ++i) {
        f.step = static_cast<std::int32_t>(i + 1);
        // Values 1 to 5 sum to 15, giving sectors 41, 83, 125, 167 and 209: 625 of the 628 steps.
        f.sectors[i] = truncOrThrow(Extended::fromInt32(f.values[i]) * f.angleFactor);
    }

    // Starting from 0 means that values all below zero leave 0, and the next division throws.
    f.largest = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        f.step = static_cast<std::int32_t>(i + 1);
        if (f.values[i] >= f.largest) {
            f.largest = f.values[i];
        }
    }

    f.lineFactor = truncOrThrow(divideOrThrow(140, f.largest));
    f.barFactor = truncOrThrow(divideOrThrow(200, f.largest));
}

} // namespace charts
