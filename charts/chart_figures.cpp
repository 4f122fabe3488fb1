#include "chart_figures.h"

#include "wrapping.h"

namespace charts {

namespace {

Extended divideOrThrow(std::int32_t dividend, std::int32_t divisor) {
    if (divisor == 0) {
        throw ArithmeticError(DivisionByZeroMessage);
    }
    return Extended::fromInt32(dividend) / Extended::fromInt32(divisor);
}

std::int32_t truncOrThrow(const Extended& value) {
    const std::optional<std::int32_t> whole = value.truncToInt32();
    if (!whole) {
        throw ArithmeticError(InvalidOperationMessage);
    }
    return *whole;
}

} // namespace

void computeFigures(ChartFigures& figures, const std::array<std::int32_t, 5>& values) {
    ChartFigures& f = figures;
    f.Values = values;

    // Each loop leaves its counter in Step on its last value, as the chart
    // loops do too.
    f.Sum = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        f.Step = static_cast<std::int32_t>(i + 1);
        f.Sum = wrappingAdd(f.Sum, f.Values[i]);
    }

    f.AngleFactor = divideOrThrow(628, f.Sum);

    for (std::size_t i = 0; i < 5; ++i) {
        f.Step = static_cast<std::int32_t>(i + 1);
        f.Sectors[i] = truncOrThrow(Extended::fromInt32(f.Values[i]) * f.AngleFactor);
    }

    f.Largest = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        f.Step = static_cast<std::int32_t>(i + 1);
        if (f.Values[i] >= f.Largest) {
            f.Largest = f.Values[i];
        }
    }

    f.LineFactor = truncOrThrow(divideOrThrow(140, f.Largest));
    f.BarFactor = truncOrThrow(divideOrThrow(200, f.Largest));
}

} // namespace charts
