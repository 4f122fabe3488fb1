// Fuzzes the window's canvas: arbitrary lists of drawing operations, with
// coordinates near the layer or anywhere in the int32 range, pen widths of
// any int32, targets resized between repaints, drawn by canvas::CanvasSurface
// on a widget of one of several offscreen screens with device pixel ratios
// from 1 to 3 (no display is needed). Besides surviving every list quickly,
// the layer must hold what the reference rasteriser of the pixel tests
// (tests/canvas/reference) allows, device pixel by device pixel, each time it
// is looked at: so a line that is dropped, moved or drawn in another colour,
// a fill off its band, or a clear that leaves something behind fails.
//
// Input format: a byte of settings (bit 0 clear: look at the layer after
// every line; set: only before fills and at the end, so that lines also
// reach it many at a time; the rest: which screen the target is on), then a
// list of operations, each one byte of kind and its arguments. A coordinate
// is one tag byte and then either one signed byte (near the layer) or four
// bytes (anywhere).

#include "canvas/canvas_surface.h"
#include "tests/canvas/reference/reference_surface.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::array<double, 5> Ratios{1.0, 1.25, 1.5, 2.0, 3.0};

// One target widget on each screen.
std::vector<QWidget*> targets;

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

[[noreturn]] void fail(int operation, double ratio, const QString& what) {
    std::fprintf(stderr, "operation %d, device pixel ratio %g: %s\n", operation, ratio,
                 qPrintable(what));
    std::abort();
}

// The offscreen platform's screens, one for each ratio, side by side.
QByteArray screensFile() {
    std::string json = "{\"screens\": [";
    for (std::size_t i = 0; i < Ratios.size(); ++i) {
        json +=
            (i == 0 ? "" : ", ") + std::string("{\"name\": \"screen") + std::to_string(i) +
            "\", \"x\": " + std::to_string(1000 * i) +
            ", \"y\": 0, \"width\": 1000, \"height\": 800, \"dpr\": " + std::to_string(Ratios[i]) +
            "}";
    }
    json += "]}";
    const QString path = QDir::temp().filePath(
        QStringLiteral("fuzz_canvas_screens_%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(json.data(), static_cast<qint64>(json.size())) !=
            static_cast<qint64>(json.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path.toLocal8Bit();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Always offscreen, with screens of our own, whatever the environment says.
    const QByteArray screens = screensFile();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
    // Lives for the whole run, as libFuzzer never returns from its loop.
    static QApplication application(*argc, *argv);
    QFile::remove(QString::fromLocal8Bit(screens));
    const QList<QScreen*> all = QGuiApplication::screens();
    if (static_cast<std::size_t>(all.size()) != Ratios.size()) {
        std::fprintf(stderr, "the offscreen platform made %lld screens, not %zu\n",
                     static_cast<long long>(all.size()), Ratios.size());
        std::abort();
    }
    for (std::size_t i = 0; i < Ratios.size(); ++i) {
        auto* target = new QWidget;
        target->setScreen(all[static_cast<qsizetype>(i)]);
        if (target->devicePixelRatioF() != Ratios[i]) {
            std::fprintf(stderr, "a target on screen %zu has ratio %g, not %g\n", i,
                         target->devicePixelRatioF(), Ratios[i]);
            std::abort();
        }
        targets.push_back(target);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    const std::uint8_t settings = input.byte();
    const bool lookAfterEveryLine = (settings & 1) == 0;
    QWidget* const target = targets[(settings >> 1) % targets.size()];
    const double ratio = target->devicePixelRatioF();
    target->resize(64, 48);
    canvas::CanvasSurface canvas(target);
    reference::ReferenceSurface expected(target);

    const auto look = [&](int operation) {
        canvas.flush();
        const QString difference = expected.layer().firstDifference(canvas.image());
        if (!difference.isEmpty()) {
            fail(operation, ratio, difference);
        }
    };
    // Every operation goes to both surfaces.
    charts::DrawingSurface* const surfaces[] = {&canvas, &expected};

    for (int operation = 0; operation < 64 && !input.empty(); ++operation) {
        switch (input.byte() % 8) {
        case 0:
            for (auto* s : surfaces) {
                s->repaintWindow();
            }
            look(operation);
            break;
        case 1: {
            const std::int32_t width = input.coordinate();
            for (auto* s : surfaces) {
                s->setPenWidth(width);
            }
            break;
        }
        case 2: {
            const charts::Colour colour = input.colour();
            for (auto* s : surfaces) {
                s->setPenColour(colour);
            }
            break;
        }
        case 3: {
            const std::int32_t x = input.coordinate();
            const std::int32_t y = input.coordinate();
            for (auto* s : surfaces) {
                s->moveTo(x, y);
            }
            break;
        }
        case 4: {
            const std::int32_t x = input.coordinate();
            const std::int32_t y = input.coordinate();
            for (auto* s : surfaces) {
                s->lineTo(x, y);
            }
            if (lookAfterEveryLine) {
                look(operation);
            }
            break;
        }
        case 5: {
            const charts::Colour colour = input.colour();
            for (auto* s : surfaces) {
                s->setBrushColour(colour);
            }
            break;
        }
        case 6: {
            look(operation);
            const charts::Rect rect{input.coordinate(), input.coordinate(), input.coordinate(),
                                    input.coordinate()};
            for (auto* s : surfaces) {
                s->fillRect(rect);
            }
            look(operation);
            break;
        }
        case 7: {
            // A resize between repaints leaves the layer as it is until the
            // next repaint takes the new size.
            const int width = input.byte() % 81;
            const int height = input.byte() % 61;
            target->resize(width, height);
            break;
        }
        }
    }
    look(-1);
    return 0;
}
