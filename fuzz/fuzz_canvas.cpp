// Fuzzes the window's canvas: arbitrary lists of drawing operations, with
// coordinates near the layer or anywhere in the int32 range, drawn by
// canvas::CanvasSurface onto a small widget (offscreen platform, so no display is
// needed). Besides surviving every list quickly, the layer must match a
// reference image kept here:
//
// - repaintWindow() clears a layer of the target's size to transparent;
// - fillRect() fills columns [min(L,R), max(L,R)) and rows [min(T,B),
//   max(T,B)), computed in 64 bits and clipped to the layer, with the brush,
//   and touches nothing else;
// - lineTo() has no exact reference for slanted or wide lines, so lines are
//   held to what any aliased line must do: every pixel one changes takes its
//   pen's colour and lies within the pen's reach of the segment. A one-pixel
//   line along a row or column is exact: start pixel in, end pixel out. Of
//   several lines drawn before the layer is looked at, the last to cover a
//   pixel decides its colour. The reference then takes the pixels the lines
//   painted, so every later fill is still compared on the whole layer.
//
// Input format: a mode byte (bit 0 clear: look at the layer after every
// line; set: only before fills and at the end), then a list of operations,
// each one byte of kind and its arguments. A coordinate is one tag byte and
// then either one signed byte (near the layer) or four bytes (anywhere).

#include "canvas/canvas_surface.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

QWidget* target = nullptr;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size) {}

    bool empty() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::int32_t coordinate() {
        if (byte() < 128) {
            return static_cast<std::int8_t>(byte());
        }
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits = (bits << 8) | byte();
        }
        return static_cast<std::int32_t>(bits);
    }
    charts::Colour colour() { return {byte(), byte(), byte()}; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

QRgb opaque(charts::Colour c) {
    return qRgba(c.red, c.green, c.blue, 255);
}

[[noreturn]] void fail(int operation, const std::string& what) {
    std::fprintf(stderr, "operation %d: %s\n", operation, what.c_str());
    std::abort();
}

std::string pixelName(int x, int y, QRgb value) {
    char text[64];
    std::snprintf(text, sizeof text, "pixel %d,%d is #%08x", x, y, value);
    return text;
}

void compareWhole(int operation, const QImage& actual, const QImage& reference) {
    if (actual.isNull() != reference.isNull() || actual.size() != reference.size()) {
        fail(operation, "layer size differs from the reference");
    }
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            if (actual.pixel(x, y) != reference.pixel(x, y)) {
                fail(operation, pixelName(x, y, actual.pixel(x, y)) + ", reference #" +
                                    std::to_string(reference.pixel(x, y)));
            }
        }
    }
}

// The distance from a pixel's centre to the segment, in doubles, which hold
// every int32 coordinate and their differences exactly.
double distanceToSegment(int px, int py, double x0, double y0, double x1, double y1) {
    const double cx = px + 0.5;
    const double cy = py + 0.5;
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((cx - x0) * dx + (cy - y0) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(cx - (x0 + t * dx), cy - (y0 + t * dy));
}

struct Pen {
    std::int32_t width = 1;
    charts::Colour colour = charts::black;
};

// A line drawn since the layer was last looked at.
struct Line {
    charts::Point from;
    charts::Point to;
    Pen pen;

    // A one-pixel line along a row or column covers exactly the pixels from
    // its start up to, not including, its end.
    bool exact() const { return pen.width == 1 && (from.x == to.x || from.y == to.y); }
    bool covers(int x, int y) const {
        if (from.y == to.y) {
            const std::int64_t lo = from.x < to.x ? from.x : std::int64_t{to.x} + 1;
            const std::int64_t hi = from.x < to.x ? std::int64_t{to.x} - 1 : from.x;
            return y == from.y && x >= lo && x <= hi;
        }
        const std::int64_t lo = from.y < to.y ? from.y : std::int64_t{to.y} + 1;
        const std::int64_t hi = from.y < to.y ? std::int64_t{to.y} - 1 : from.y;
        return x == from.x && y >= lo && y <= hi;
    }
    // Any other line can only paint pixels within half its width of the
    // segment, plus a pixel for the half-pixel placement of aliased lines and
    // the centre-of-pixel rule.
    bool mayCover(int x, int y) const {
        const double reach = std::max(std::abs(static_cast<double>(pen.width)), 1.0) / 2.0 + 1.5;
        return distanceToSegment(x, y, from.x, from.y, to.x, to.y) <= reach;
    }
    std::string name() const {
        return "line from " + std::to_string(from.x) + "," + std::to_string(from.y) + " to " +
               std::to_string(to.x) + "," + std::to_string(to.y) + " width " +
               std::to_string(pen.width);
    }
};

// The lines drawn between two looks at the layer, in order: every pixel must
// now hold the colour of the last line that covers it, or of one that may
// cover it and comes after that, or be as it was if no line surely covers it.
void checkLines(int operation, const QImage& before, const QImage& after,
                const std::vector<Line>& lines) {
    if (after.isNull() || after.size() != before.size()) {
        fail(operation, "lines changed the layer's size");
    }
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QRgb now = after.pixel(x, y);
            bool allowed = false;
            bool surelyCovered = false;
            for (auto line = lines.rbegin(); line != lines.rend() && !allowed; ++line) {
                if (line->exact() ? line->covers(x, y) : line->mayCover(x, y)) {
                    allowed = now == opaque(line->pen.colour);
                    surelyCovered = line->exact();
                    if (surelyCovered) {
                        break;
                    }
                }
            }
            if (!allowed && !surelyCovered) {
                allowed = now == before.pixel(x, y);
            }
            if (!allowed) {
                fail(operation, pixelName(x, y, now) + " after " + std::to_string(lines.size()) +
                                    " lines, the last a " + lines.back().name());
            }
        }
    }
}

// The band between two edges, given either way round, cut to 0..limit.
std::pair<std::int64_t, std::int64_t> band(std::int32_t a, std::int32_t b, std::int64_t limit) {
    const std::int64_t low = std::min<std::int64_t>(a, b);
    const std::int64_t high = std::max<std::int64_t>(a, b);
    return {std::clamp<std::int64_t>(low, 0, limit), std::clamp<std::int64_t>(high, 0, limit)};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Lives for the whole run, as libFuzzer never returns from its loop.
    static QApplication application(*argc, *argv);
    target = new QWidget;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    target->resize(64, 48);
    canvas::CanvasSurface canvas(target);
    QImage reference; // null until the first repaint, like the layer
    Pen pen;
    charts::Colour brush = charts::white;
    charts::Point position{0, 0};
    std::vector<Line> lines; // drawn since the layer was last looked at

    Input input(data, size);
    // Looking at the layer after every line, or only when something else is
    // drawn, so that lines also reach it in series as the canvas keeps them.
    const bool lookAfterEveryLine = (input.byte() & 1) == 0;
    const auto look = [&](int operation) {
        const QImage now = canvas.image();
        if (!lines.empty()) {
            checkLines(operation, reference, now, lines);
            lines.clear();
            reference = now.copy();
        }
        compareWhole(operation, now, reference);
    };

    for (int operation = 0; operation < 64 && !input.empty(); ++operation) {
        switch (input.byte() % 8) {
        case 0: {
            // What lines were drawn before is cleared with everything else.
            lines.clear();
            canvas.repaintWindow();
            if (target->devicePixelRatioF() != 1.0) {
                fail(operation, "the offscreen target is scaled; the reference assumes it is not");
            }
            reference = QImage(target->size(), QImage::Format_ARGB32_Premultiplied);
            reference.fill(Qt::transparent);
            compareWhole(operation, canvas.image(), reference);
            break;
        }
        case 1:
            pen.width = input.coordinate();
            canvas.setPenWidth(pen.width);
            break;
        case 2:
            pen.colour = input.colour();
            canvas.setPenColour(pen.colour);
            break;
        case 3:
            position = {input.coordinate(), input.coordinate()};
            canvas.moveTo(position.x, position.y);
            break;
        case 4: {
            const charts::Point to{input.coordinate(), input.coordinate()};
            canvas.lineTo(to.x, to.y);
            // Before the first repaint there is no layer to draw on, and a
            // line of no length covers nothing.
            if (!reference.isNull() && !(position == to)) {
                lines.push_back({position, to, pen});
            }
            position = to;
            if (lookAfterEveryLine) {
                look(operation);
            }
            break;
        }
        case 5:
            brush = input.colour();
            canvas.setBrushColour(brush);
            break;
        case 6: {
            // The lines before it are in the layer before the fill lands.
            look(operation);
            const charts::Rect rect{input.coordinate(), input.coordinate(), input.coordinate(),
                                    input.coordinate()};
            canvas.fillRect(rect);
            if (!reference.isNull()) {
                const auto [left, right] = band(rect.left, rect.right, reference.width());
                const auto [top, bottom] = band(rect.top, rect.bottom, reference.height());
                for (std::int64_t y = top; y < bottom; ++y) {
                    for (std::int64_t x = left; x < right; ++x) {
                        reference.setPixel(static_cast<int>(x), static_cast<int>(y), opaque(brush));
                    }
                }
            }
            compareWhole(operation, canvas.image(), reference);
            break;
        }
        case 7:
            // A resize between repaints leaves the layer as it is until the
            // next repaint takes the new size.
            target->resize(input.byte() % 81, input.byte() % 61);
            break;
        }
    }
    look(-1);
    return 0;
}
