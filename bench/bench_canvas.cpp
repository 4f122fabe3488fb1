// The window side of a press: drawCharts onto the canvas, a whole press on
// the real window, a press taken apart into its steps, and a press against a
// bare repaint of the window. Needs a display: run it under xvfb-run (xcb)
// or with QT_QPA_PLATFORM=offscreen.

#include "canvas/canvas_surface.h"
#include "charts/chart_figures.h"
#include "charts/draw_charts.h"
#include "ui/main_window.h"
#include "ui/field/number_field.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Values = std::array<std::int32_t, 5>;
constexpr Values Ones{1, 1, 1, 1, 1};
constexpr Values Tens{10, 20, 30, 40, 50};
constexpr QSize ClientArea(560, 455);

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// Times the paint events of one widget as the application delivers them:
// what the window's own paintEvent costs, apart from Qt's flush around it.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (receiver != timed || event->type() != QEvent::Paint) {
            return QApplication::notify(receiver, event);
        }
        const auto start = Clock::now();
        const bool done = QApplication::notify(receiver, event);
        paintTime += Clock::now() - start;
        ++paints;
        return done;
    }

    QObject* timed = nullptr;
    Clock::duration paintTime{};
    int paints = 0;
};

TimingApplication* timingApp() {
    return static_cast<TimingApplication*>(QCoreApplication::instance());
}

// The window as the program shows it, with the fields set to the inputs.
std::unique_ptr<ui::MainWindow> shownWindow(const Values& values) {
    auto window = std::make_unique<ui::MainWindow>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        return nullptr;
    }
    const auto& fields = window->fields();
    for (std::size_t i = 0; i < 5; ++i) {
        fields[i]->setValue(values[i]);
    }
    QCoreApplication::processEvents();
    return window;
}

// Has Qt paint what the press left dirty and hand it to the window system,
// then waits until the window system has taken it.
void flush() {
    QCoreApplication::sendPostedEvents();
    QGuiApplication::sync();
}

// The window's canvas, on a client area that is not shown: the drawing alone.
void drawChartsOnCanvas(benchmark::State& state, Values values) {
    charts::ChartFigures f;
    charts::computeFigures(f, values);
    QWidget target;
    target.resize(ClientArea);
    canvas::CanvasSurface surface(&target);
    for (auto _ : state) {
        charts::drawCharts(f, surface);
        surface.flush();
        benchmark::ClobberMemory();
    }
    state.counters["dpr"] = target.devicePixelRatioF();
}
BENCHMARK_CAPTURE(drawChartsOnCanvas, 1_1_1_1_1, Ones)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(drawChartsOnCanvas, 10_20_30_40_50, Tens)->Unit(benchmark::kMicrosecond);

// One press of the real window, up to its pixels reaching the window system.
// The fields are set once beforehand: typing is not part of a press, and
// each new text would have the fields repainted too.
void wholePress(benchmark::State& state, Values values) {
    const auto window = shownWindow(values);
    if (!window) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    for (auto _ : state) {
        window->computeAndDrawCharts();
        flush();
    }
}
BENCHMARK_CAPTURE(wholePress, 1_1_1_1_1, Ones)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(wholePress, 10_20_30_40_50, Tens)->Unit(benchmark::kMicrosecond);

// A press step by step, as computeAndDrawCharts() takes it, each step timed on
// its own: reading the fields, the figures, clearing the canvas, the drawing
// (drawCharts and the canvas's flush, less the clear drawCharts begins
// with), the window's paintEvent, and the flush to the window system (all of
// Qt's repaint but that paintEvent).
void pressBreakdown(benchmark::State& state, Values values) {
    const auto window = shownWindow(values);
    if (!window) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    // The window lends its canvas out read-only; a press draws on it.
    auto& canvas = const_cast<canvas::CanvasSurface&>(window->canvas());
    const auto& fields = window->fields();
    TimingApplication* app = timingApp();
    app->timed = window->viewport();
    charts::ChartFigures figures;
    Clock::duration read{}, compute{}, clear{}, draw{}, repaint{};
    app->paintTime = {};
    app->paints = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Values read5{};
        for (std::size_t i = 0; i < 5; ++i) {
            read5[i] = fields[i]->value();
        }
        const auto t1 = Clock::now();
        charts::computeFigures(figures, read5);
        const auto t2 = Clock::now();
        canvas.repaintWindow();
        const auto t3 = Clock::now();
        charts::drawCharts(figures, canvas);
        canvas.flush();
        const auto t4 = Clock::now();
        flush();
        const auto t5 = Clock::now();
        read += t1 - t0;
        compute += t2 - t1;
        clear += t3 - t2;
        draw += (t4 - t3) - (t3 - t2);
        repaint += t5 - t4;
    }
    app->timed = nullptr;
    const auto n = static_cast<double>(state.iterations());
    state.counters["read_us"] = microseconds(read) / n;
    state.counters["figures_us"] = microseconds(compute) / n;
    state.counters["clear_us"] = microseconds(clear) / n;
    state.counters["drawing_us"] = microseconds(draw) / n;
    state.counters["paint_us"] = microseconds(app->paintTime) / n;
    state.counters["flush_us"] = microseconds(repaint - app->paintTime) / n;
    state.counters["paints"] = app->paints / n;
}
BENCHMARK_CAPTURE(pressBreakdown, 1_1_1_1_1, Ones)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(pressBreakdown, 10_20_30_40_50, Tens)->Unit(benchmark::kMicrosecond);

// A whole press (reading the fields, the figures, the drawing and showing it
// on the screen) against a bare repaint of the program's window with nothing
// drawn, in one run: two such windows in one place, one pressed and one never
// pressed, timed in turns of a block each, the one timed raised over the
// other so that the X server shows all of it. Reports the median of each and
// the press's multiple of the bare repaint.
void pressAgainstBareRepaint(benchmark::State& state) {
    constexpr int Turns = 10;
    constexpr int Rounds = 40;
    const auto pressed = shownWindow(Tens);
    const auto bare = shownWindow(Tens);
    if (!pressed || !bare) {
        state.SkipWithError("the window was not exposed");
        return;
    }
    const auto raise = [](ui::MainWindow& window) {
        window.raise();
        flush();
        // What the raise exposes is painted before the timing starts.
        QTest::qWait(20);
        flush();
    };
    std::vector<double> repaints;
    std::vector<double> presses;
    for (auto _ : state) {
        for (int turn = 0; turn < Turns; ++turn) {
            raise(*bare);
            for (int i = 0; i < Rounds; ++i) {
                const auto start = Clock::now();
                bare->viewport()->update();
                flush();
                repaints.push_back(microseconds(Clock::now() - start));
            }
            raise(*pressed);
            for (int i = 0; i < Rounds; ++i) {
                const auto start = Clock::now();
                pressed->drawCharts();
                flush();
                presses.push_back(microseconds(Clock::now() - start));
            }
        }
    }
    const auto median = [](std::vector<double>& times) {
        const auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
        std::nth_element(times.begin(), middle, times.end());
        return *middle;
    };
    const double repaint = median(repaints);
    const double press = median(presses);
    state.counters["bare_repaint_us"] = repaint;
    state.counters["press_us"] = press;
    state.counters["press_per_bare_repaint"] = press / repaint;
    state.counters["dpr"] = pressed->devicePixelRatioF();
}
BENCHMARK(pressAgainstBareRepaint)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    TimingApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
