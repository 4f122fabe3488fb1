// Fuzzes a run of presses on the same figures, as the window makes them. Each
// press is 21 bytes: a mode byte and five int32. In the first mode they are
// the five values; in the second the fifth is the sum the values must have,
// and the fifth value is derived from it, so that the fuzzer steers the sum
// (which every figure divides by) directly. Each press goes through
// charts::computeFigures and then charts::drawCharts on a recording surface.
//
// The figures are checked against the x87 unit itself (long double is the
// 80-bit extended format on x86), which the engine imitates in integers: the
// only failures allowed are the two arithmetic messages, each exactly where its
// condition first holds, with the figures computed before it updated and the
// rest left as the previous press had them. Every drawing must be the complete
// list the figures call for: the pie's 628 radial lines with the colour
// changes where the running totals of the sectors fall, the line chart, and
// the five bars.

#include "charts/chart_figures.h"
#include "charts/colour.h"
#include "charts/draw_charts.h"
#include "charts/drawing_surface.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the reference needs the x87 80-bit extended format");

namespace {

using Five = std::array<std::int32_t, 5>;

constexpr std::array<charts::Point, 628> pieEnds{{
#include "tests/charts/pie_end_points.inc"
}};

enum class Kind { Repaint, PenWidth, PenColour, MoveTo, LineTo, BrushColour, FillRect };

struct Operation {
    Kind kind;
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    charts::Colour colour{};

    friend bool operator==(const Operation&, const Operation&) = default;
};

class Recorder final : public charts::DrawingSurface {
public:
    void repaintWindow() override { add({Kind::Repaint}); }
    void setPenWidth(std::int32_t width) override { add({Kind::PenWidth, width}); }
    void setPenColour(charts::Colour colour) override {
        add({Kind::PenColour, 0, 0, 0, 0, colour});
    }
    void moveTo(std::int32_t x, std::int32_t y) override { add({Kind::MoveTo, x, y}); }
    void lineTo(std::int32_t x, std::int32_t y) override { add({Kind::LineTo, x, y}); }
    void setBrushColour(charts::Colour colour) override {
        add({Kind::BrushColour, 0, 0, 0, 0, colour});
    }
    void fillRect(const charts::Rect& r) override {
        add({Kind::FillRect, r.left, r.top, r.right, r.bottom});
    }

    std::vector<Operation> operations;

private:
    void add(const Operation& operation) { operations.push_back(operation); }
};

[[noreturn]] void fail(const Five& values, const std::string& what) {
    std::fprintf(stderr, "values %d %d %d %d %d: %s\n", values[0], values[1], values[2], values[3],
                 values[4], what.c_str());
    std::abort();
}

// The message is a literal, so checking costs nothing when it holds.
void require(bool condition, const Five& values, const char* what) {
    if (!condition) {
        fail(values, what);
    }
}

// Two's complement wrapping, done in 64 bits and reduced, not through the
// engine's helpers.
std::int32_t wrapped(std::int64_t value) {
    const std::int64_t low = value & 0xFFFFFFFF;
    return static_cast<std::int32_t>(low >= 0x80000000 ? low - 0x100000000 : low);
}

long double asLongDouble(const charts::Extended& x) {
    const long double magnitude =
        std::ldexp(static_cast<long double>(x.significand()), x.exponent());
    return x.isNegative() ? -magnitude : magnitude;
}

// What one press must do, derived from the values alone.
struct Expected {
    std::int32_t sum = 0;
    long double angleFactor = 0;
    Five sectors{};
    int sectorsComputed = 0; // how many sectors are stored before a failure
    std::int32_t largest = 0;
    std::int32_t lineFactor = 0;
    std::int32_t barFactor = 0;
    const char* error = nullptr;
    enum class Stage { AngleFactor, Sectors, Scales, Done } stoppedAt = Stage::Done;
};

Expected expectedPress(const Five& values) {
    Expected e;
    std::int64_t sum = 0;
    for (const std::int32_t v : values) {
        sum += v;
    }
    e.sum = wrapped(sum);
    if (e.sum == 0) {
        e.error = charts::divisionByZeroMessage;
        e.stoppedAt = Expected::Stage::AngleFactor;
        return e;
    }
    volatile long double dividend = 628.0L; // computed at run time, in the x87 unit
    e.angleFactor = dividend / static_cast<long double>(e.sum);
    for (std::size_t i = 0; i < 5; ++i) {
        const long double product = static_cast<long double>(values[i]) * e.angleFactor;
        const long double whole = std::trunc(product);
        if (!(whole >= -2147483648.0L && whole <= 2147483647.0L)) {
            e.error = charts::invalidOperationMessage;
            e.stoppedAt = Expected::Stage::Sectors;
            return e;
        }
        e.sectors[i] = static_cast<std::int32_t>(whole);
        e.sectorsComputed = static_cast<int>(i + 1);
    }
    for (const std::int32_t v : values) {
        e.largest = std::max(e.largest, v);
    }
    if (e.largest == 0) {
        e.error = charts::divisionByZeroMessage;
        e.stoppedAt = Expected::Stage::Scales;
        return e;
    }
    // 140 / Largest never lies near enough to an integer above it to round
    // onto it, so truncating the extended quotient is integer division.
    e.lineFactor = 140 / e.largest;
    e.barFactor = 200 / e.largest;
    e.stoppedAt = Expected::Stage::Done;
    return e;
}

void checkPress(const charts::ChartFigures& before, const charts::ChartFigures& after,
                const Five& values, const Expected& e, const char* thrown) {
    using Stage = Expected::Stage;
    const std::string expectedError = e.error ? e.error : "no error";
    const std::string actualError = thrown ? thrown : "no error";
    if (expectedError != actualError) {
        fail(values, "error " + actualError + ", expected " + expectedError);
    }

    require(after.values == values, values, "Values not stored");
    require(after.sum == e.sum, values, "Sum");

    // The angle factor.
    if (e.stoppedAt == Stage::AngleFactor) {
        require(after.angleFactor == before.angleFactor, values, "AngleFactor changed");
        require(after.sectors == before.sectors, values, "a sector changed");
        require(after.step == 5, values, "Step after the sum");
    } else {
        require(asLongDouble(after.angleFactor) == e.angleFactor, values,
                "AngleFactor differs from the x87 quotient");
        for (std::size_t i = 0; i < 5; ++i) {
            const bool computed = static_cast<int>(i) < e.sectorsComputed;
            if (after.sectors[i] != (computed ? e.sectors[i] : before.sectors[i])) {
                fail(values, "sector " + std::to_string(i + 1));
            }
        }
    }
    if (e.stoppedAt == Stage::Sectors) {
        require(after.step == e.sectorsComputed + 1, values, "Step at the failing sector");
    }

    // The scales.
    const bool scalesReached = e.stoppedAt == Stage::Scales || e.stoppedAt == Stage::Done;
    require(after.largest == (scalesReached ? e.largest : before.largest), values, "Largest");
    if (scalesReached) {
        require(after.step == 5, values, "Step after the largest value");
    }
    require(after.lineFactor == (e.stoppedAt == Stage::Done ? e.lineFactor : before.lineFactor),
            values, "LineFactor");
    require(after.barFactor == (e.stoppedAt == Stage::Done ? e.barFactor : before.barFactor),
            values, "BarFactor");

    // Drawing figures are left to the drawing.
    require(after.lineX == before.lineX && after.barRects == before.barRects, values,
            "the press wrote a drawing figure");
}

std::vector<Operation> expectedDrawing(const charts::ChartFigures& f) {
    std::vector<Operation> ops;
    ops.push_back({Kind::Repaint});
    ops.push_back({Kind::PenWidth, 2});
    ops.push_back({Kind::PenColour, 0, 0, 0, 0, charts::black});

    std::array<std::int32_t, 4> colourFrom{};
    std::int64_t running = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        running += f.sectors[i];
        colourFrom[i] = wrapped(running);
    }
    const std::array<charts::Colour, 4> colours{charts::red, charts::blue, charts::green,
                                                charts::white};
    for (std::int32_t step = 0; step < 628; ++step) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (colourFrom[i] == step) {
                ops.push_back({Kind::PenColour, 0, 0, 0, 0, colours[i]});
            }
        }
        const charts::Point end = pieEnds[static_cast<std::size_t>(step)];
        ops.push_back({Kind::MoveTo, 75, 75});
        ops.push_back({Kind::LineTo, end.x, end.y});
    }

    ops.push_back({Kind::PenWidth, 1});
    ops.push_back({Kind::MoveTo, 200, 20});
    ops.push_back({Kind::LineTo, 200, 150});
    ops.push_back({Kind::LineTo, 400, 150});
    ops.push_back({Kind::MoveTo, 200, 150});
    for (std::size_t i = 0; i < 5; ++i) {
        const std::int64_t y = 150 - std::int64_t{f.values[i]} * f.lineFactor;
        ops.push_back({Kind::LineTo, 240 + 40 * static_cast<std::int32_t>(i), wrapped(y)});
    }

    ops.push_back({Kind::PenWidth, 2});
    ops.push_back({Kind::MoveTo, 48, 190});
    ops.push_back({Kind::LineTo, 48, 402});
    ops.push_back({Kind::LineTo, 402, 402});
    for (std::size_t i = 0; i < 5; ++i) {
        const std::int32_t left = 50 + 70 * static_cast<std::int32_t>(i);
        const std::int64_t top = 400 - std::int64_t{f.values[i]} * f.barFactor;
        ops.push_back({Kind::BrushColour, 0, 0, 0, 0, charts::chartColours[i]});
        ops.push_back({Kind::FillRect, left, 400, left + 70, wrapped(top)});
    }
    return ops;
}

void checkDrawing(charts::ChartFigures& f, const Five& values) {
    const std::vector<Operation> expected = expectedDrawing(f);
    const charts::ChartFigures before = f;
    Recorder recorder;
    recorder.operations.reserve(expected.size());
    charts::drawCharts(f, recorder);

    if (recorder.operations.size() != expected.size()) {
        fail(values, "drawing has " + std::to_string(recorder.operations.size()) +
                         " operations, expected " + std::to_string(expected.size()));
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (recorder.operations[i] != expected[i]) {
            fail(values, "drawing differs at operation " + std::to_string(i));
        }
    }
    // The drawing writes its loop counter, the polyline's cursor and the bars.
    require(f.step == 5 && f.lineX == 440, values, "Step or LineX after drawing");
    for (std::size_t i = 0; i < 5; ++i) {
        const std::int32_t left = 50 + 70 * static_cast<std::int32_t>(i);
        const charts::Rect bar{left, 400, left + 70,
                               wrapped(400 - std::int64_t{f.values[i]} * f.barFactor)};
        if (f.barRects[i] != bar) {
            fail(values, "BarRects " + std::to_string(i + 1));
        }
    }
    require(f.values == before.values && f.sectors == before.sectors &&
                f.angleFactor == before.angleFactor && f.largest == before.largest &&
                f.lineFactor == before.lineFactor && f.barFactor == before.barFactor &&
                f.sum == before.sum,
            values, "drawing changed a figure of the press");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t pressSize = 21;
    // At least one press; a short input is padded with zeros.
    std::array<std::uint8_t, pressSize> padded{};
    if (size < padded.size()) {
        std::memcpy(padded.data(), data, size);
        data = padded.data();
        size = padded.size();
    }
    charts::ChartFigures figures;
    for (std::size_t at = 0; at + pressSize <= size && at < 16 * pressSize; at += pressSize) {
        Five values{};
        std::memcpy(values.data(), data + at + 1, sizeof values);
        if ((data[at] & 1) != 0) {
            const std::int64_t sum = values[4];
            values[4] = wrapped(sum - values[0] - values[1] - values[2] - values[3]);
        }

        const charts::ChartFigures before = figures;
        const Expected expected = expectedPress(values);
        std::optional<std::string> thrown;
        try {
            charts::computeFigures(figures, values);
        } catch (const charts::ArithmeticError& error) {
            thrown = error.what();
        }
        checkPress(before, figures, values, expected, thrown ? thrown->c_str() : nullptr);

        // The window draws only after a press that went through, but the
        // drawing must follow whatever figures it is given.
        checkDrawing(figures, values);
    }
    return 0;
}
