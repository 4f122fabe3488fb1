// The chart engine's own costs: the figures of one press, and drawCharts
// onto a surface that draws nothing.

#include "charts/chart_figures.h"
#include "charts/draw_charts.h"
#include "charts/null_surface.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

using Values = std::array<std::int32_t, 5>;
constexpr Values Ones{1, 1, 1, 1, 1};
constexpr Values Tens{10, 20, 30, 40, 50};

void figures(benchmark::State& state, Values values) {
    charts::ChartFigures f;
    for (auto _ : state) {
        // The inputs are constants, so without this the compiler could work the figures out ahead
        // of time or lift the call out of the loop.
        benchmark::DoNotOptimize(values);
        charts::computeFigures(f, values);
        // Counts as a use of the result, so the computation is not dropped as dead.
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK_CAPTURE(figures, 1_1_1_1_1, Ones);
BENCHMARK_CAPTURE(figures, 10_20_30_40_50, Tens);

void drawChartsOnNothing(benchmark::State& state, Values values) {
    charts::ChartFigures f;
    // Computed once, ahead of the loop, so the timing covers drawCharts alone.
    charts::computeFigures(f, values);
    charts::NullSurface surface;
    for (auto _ : state) {
        charts::drawCharts(f, surface);
        benchmark::DoNotOptimize(f);
    }
}
BENCHMARK_CAPTURE(drawChartsOnNothing, 1_1_1_1_1, Ones);
BENCHMARK_CAPTURE(drawChartsOnNothing, 10_20_30_40_50, Tens);

} // namespace

// Expands to main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
