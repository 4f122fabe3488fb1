// The canvas against the reference rasteriser: the charts of many presses,
// and long random streams of surface operations, must come out as the
// reference allows, device pixel by device pixel. The reference
// (tests/canvas/reference) works each pixel out from what a line and a fill
// mean and from Qt's aliased raster rules, without the canvas's code. It runs
// at the screen's device pixel ratio; ctest runs it at 1, 2 and 1.5
// (QT_SCALE_FACTOR).

#include "canvas/canvas_surface.h"
#include "charts/chart_figures.h"
#include "charts/draw_charts.h"
#include "charts/wrapping.h"
#include "tests/canvas/reference/image_difference.h"
#include "tests/canvas/reference/reference_surface.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

using charts::ChartFigures;
using charts::Colour;

namespace {

constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr QSize ClientAreaSize(560, 455);

// Both surfaces on one client area, taking the same operations.
struct Pair {
    Pair() { target.resize(ClientAreaSize); }

    QWidget target;
    canvas::CanvasSurface canvas{&target};
    reference::ReferenceSurface reference{&target};

    void press(const ChartFigures& figures) {
        ChartFigures forCanvas = figures;
        ChartFigures forReference = figures;
        charts::drawCharts(forCanvas, canvas);
        charts::drawCharts(forReference, reference);
    }
};

#define COMPARE_LAYERS(pair, what)                                                                 \
    do {                                                                                           \
        (pair).canvas.flush();                                                                     \
        const QString difference =                                                                 \
            (pair).reference.layer().firstDifference((pair).canvas.image());                       \
        QVERIFY2(difference.isEmpty(),                                                             \
                 qPrintable(QStringLiteral("%1: %2").arg(what, difference)));                      \
    } while (false)

ChartFigures pressed(std::array<std::int32_t, 5> values) {
    ChartFigures f;
    charts::computeFigures(f, values);
    return f;
}

// Figures no press of the fields can give but drawCharts must still draw:
// the engine takes any five 32-bit values.
ChartFigures made(std::array<std::int32_t, 5> values, std::array<std::int32_t, 5> sectors,
                  std::int32_t lineFactor, std::int32_t barFactor) {
    ChartFigures f;
    f.values = values;
    f.sectors = sectors;
    f.lineFactor = lineFactor;
    f.barFactor = barFactor;
    return f;
}

// A value whose bar reaches `edge` from the baseline at factor 1.
constexpr std::int32_t barTo(std::int32_t edge) {
    return charts::wrappingSub(400, edge);
}

// A client area as the window's: its background, with the canvas laid over.
class ClientArea : public QWidget {
public:
    ClientArea() {
        setBackgroundRole(QPalette::Button);
        setAutoFillBackground(true);
        resize(ClientAreaSize);
    }

    canvas::CanvasSurface canvas{this};

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        canvas.paint(painter);
    }
};

// What the screen must show: the layer where it was drawn, else the background.
QImage composed(const QImage& layer, QRgb background) {
    QImage result(layer.size(), QImage::Format_RGB32);
    result.setDevicePixelRatio(layer.devicePixelRatio());
    for (int y = 0; y < layer.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            to[x] = qAlpha(from[x]) == 255 ? from[x] : background;
        }
    }
    return result;
}

const Colour Palette[] = {charts::black, charts::red,     charts::blue,       charts::green,
                          charts::white, Colour{1, 2, 3}, Colour{255, 254, 0}};

} // namespace

Q_DECLARE_METATYPE(ChartFigures)

class TestCanvasPixels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pressesMatchTheReference_data();
    void pressesMatchTheReference();
    void operationStreamsMatchTheReference_data();
    void operationStreamsMatchTheReference();
    void screenShowsEveryPress();
};

void TestCanvasPixels::initTestCase() {
    QWidget probe;
    const qreal ratio = probe.devicePixelRatioF();
    qInfo("device pixel ratio %g", ratio);
    // A scaled run that ran unscaled would prove nothing about scaling.
    bool given = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    if (given) {
        QCOMPARE(ratio, factor);
    }
}

void TestCanvasPixels::pressesMatchTheReference_data() {
    QTest::addColumn<ChartFigures>("figures");

    QTest::newRow("all ones") << pressed({1, 1, 1, 1, 1});
    QTest::newRow("10 to 50") << pressed({10, 20, 30, 40, 50});
    QTest::newRow("largest first") << pressed({10000, 1, 2, 3, 4});
    QTest::newRow("sectors of 0") << pressed({1, 1, 1, 1, 10000});
    QTest::newRow("one value, others far below") << pressed({140, 1, 1, 1, 1});
    QTest::newRow("factors of 0") << pressed({9999, 10000, 1, 5000, 7});
    QTest::newRow("negative values") << pressed({-3, 7, -100, 50, 2});
    // The sum wraps round to 650.
    QTest::newRow("wrapped sum") << pressed({Max, Max, Max, 5, -2147483000});
    QTest::newRow("wrapped running totals")
        << made({1, 2, 3, 4, 5}, {Max, Max, 300, 10, 10}, 14, 20);
    QTest::newRow("negative sectors") << made({1, 2, 3, 4, 5}, {-100, 200, 300, -50, 0}, 14, 20);
    QTest::newRow("all colours at step 0") << made({1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, 140, 200);
    QTest::newRow("bars to the int32 edges") << made(
        {barTo(Max), barTo(Min), 0, barTo(-1), barTo(455)}, {100, 100, 100, 100, 228}, 1, 1);
    QTest::newRow("bars wrapping past the edges")
        << made({Max, Min, -1, 1 << 30, -(1 << 30)}, {0, 628, 0, 0, 0}, 3, 7);
    QTest::newRow("far polyline points")
        << made({1, -2, 3, -4, 5}, {125, 125, 125, 125, 128}, 1 << 28, 0);
    QTest::newRow("polyline to the int32 edges")
        << made({charts::wrappingSub(150, Min), charts::wrappingSub(150, Max), 0, Min, Max},
                {125, 125, 125, 125, 128}, 1, 0);

    std::mt19937 random(628);
    std::uniform_int_distribution<std::int32_t> any(Min, Max);
    std::uniform_int_distribution<std::int32_t> step(-50, 700);
    std::uniform_int_distribution<std::int32_t> small(-300, 300);
    for (int i = 0; i < 6; ++i) {
        std::array<std::int32_t, 5> values{};
        std::array<std::int32_t, 5> sectors{};
        for (std::size_t k = 0; k < 5; ++k) {
            values[k] = i % 2 == 0 ? any(random) : small(random);
            sectors[k] = step(random) / 5;
        }
        QTest::addRow("random %d", i) << made(values, sectors, small(random), small(random));
    }
}

void TestCanvasPixels::pressesMatchTheReference() {
    QFETCH(ChartFigures, figures);

    // Pressed again over a different drawing, a press leaves nothing of it.
    Pair pair;
    pair.press(figures);
    COMPARE_LAYERS(pair, QStringLiteral("first press"));
    pair.press(pressed({1, 2, 3, 4, 5}));
    COMPARE_LAYERS(pair, QStringLiteral("a press in between"));
    pair.press(figures);
    COMPARE_LAYERS(pair, QStringLiteral("pressed again"));
}

void TestCanvasPixels::operationStreamsMatchTheReference_data() {
    QTest::addColumn<unsigned>("seed");
    for (unsigned seed = 1; seed <= 8; ++seed) {
        QTest::addRow("seed %u", seed) << seed;
    }
}

// Random operations of every kind, with points near the layer, on its edges
// and anywhere in 32 bits, clears in between and a target that changes size.
void TestCanvasPixels::operationStreamsMatchTheReference() {
    QFETCH(unsigned, seed);
    std::mt19937 random(seed);
    const auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const auto coordinate = [&](int extent) -> std::int32_t {
        switch (std::uniform_int_distribution<int>(0, 9)(random)) {
        case 0:
            return std::uniform_int_distribution<std::int32_t>(Min, Max)(random);
        case 1:
            return chance(50) ? Min : Max;
        case 2:
            return std::uniform_int_distribution<std::int32_t>(-3, 3)(random) +
                   (chance(50) ? 0 : extent);
        default:
            return std::uniform_int_distribution<std::int32_t>(-40, extent + 40)(random);
        }
    };
    const auto colour = [&] {
        return Palette[std::uniform_int_distribution<std::size_t>(0,
                                                                  std::size(Palette) - 1)(random)];
    };
    const std::int32_t widths[] = {0, 1, 1, 2, 2, 3, 4, 7, 40};

    Pair pair;
    pair.canvas.repaintWindow();
    pair.reference.repaintWindow();
    // The canvas may write only into its own layer, never into one it gave
    // out earlier.
    QImage handedOut = pair.canvas.image();
    QImage handedOutCopy = handedOut.copy();
    // Lines recur, so that kept spans are copied in new colours too.
    std::vector<std::array<std::int32_t, 2>> points;
    for (int op = 0; op < 1500; ++op) {
        charts::DrawingSurface* const surfaces[] = {&pair.canvas, &pair.reference};
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        if (kind < 2) {
            if (chance(40)) {
                pair.target.resize(ClientAreaSize +
                                   QSize(std::uniform_int_distribution<int>(-9, 9)(random),
                                         std::uniform_int_distribution<int>(-9, 9)(random)));
            }
            for (auto* s : surfaces) {
                s->repaintWindow();
            }
        } else if (kind < 8) {
            const std::int32_t width = widths[std::uniform_int_distribution<std::size_t>(
                0, std::size(widths) - 1)(random)];
            for (auto* s : surfaces) {
                s->setPenWidth(width);
            }
        } else if (kind < 20) {
            const Colour c = colour();
            for (auto* s : surfaces) {
                s->setPenColour(c);
            }
        } else if (kind < 30) {
            const Colour c = colour();
            const charts::Rect r{
                coordinate(ClientAreaSize.width()), coordinate(ClientAreaSize.height()),
                coordinate(ClientAreaSize.width()), coordinate(ClientAreaSize.height())};
            for (auto* s : surfaces) {
                s->setBrushColour(c);
                s->fillRect(r);
            }
        } else {
            std::array<std::int32_t, 2> p{coordinate(ClientAreaSize.width()),
                                          coordinate(ClientAreaSize.height())};
            if (!points.empty() && chance(50)) {
                p = points[std::uniform_int_distribution<std::size_t>(0,
                                                                      points.size() - 1)(random)];
            } else if (points.size() < 40) {
                points.push_back(p);
            }
            const bool move = kind < 45;
            for (auto* s : surfaces) {
                if (move) {
                    s->moveTo(p[0], p[1]);
                } else {
                    s->lineTo(p[0], p[1]);
                }
            }
        }
        if (op % 50 == 49) {
            COMPARE_LAYERS(pair, QStringLiteral("after operation %1").arg(op));
            QVERIFY(handedOut == handedOutCopy);
            handedOut = pair.canvas.image();
            handedOutCopy = handedOut.copy();
        }
    }
    COMPARE_LAYERS(pair, QStringLiteral("at the end"));
}

// What reaches the screen after each press, once flushed, must be the whole
// picture, also where a press leaves less drawn than the one before it.
void TestCanvasPixels::screenShowsEveryPress() {
    ClientArea area;
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const QRgb background = area.palette().color(QPalette::Button).rgb();
    reference::ReferenceSurface reference(&area);
    const auto onScreen = [&] {
        return area.screen()
            ->grabWindow(area.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    if (onScreen().isNull()) {
        QSKIP("this platform cannot read the screen back");
    }

    const ChartFigures presses[] = {
        pressed({1, 1, 1, 1, 1}),
        pressed({10, 20, 30, 40, 50}),
        pressed({9999, 10000, 1, 5000, 7}), // next to nothing but the pie
        made({1, -2, 3, -4, 5}, {125, 125, 125, 125, 128}, 1 << 28, 0),
        pressed({140, 1, 1, 1, 1}),
        pressed({1, 1, 1, 1, 10000})};
    for (std::size_t i = 0; i < std::size(presses); ++i) {
        ChartFigures forCanvas = presses[i];
        ChartFigures forReference = presses[i];
        charts::drawCharts(forCanvas, area.canvas);
        area.canvas.flush();
        charts::drawCharts(forReference, reference);
        const QImage layer = area.canvas.image();
        const QString drawn = reference.layer().firstDifference(layer);
        QVERIFY2(drawn.isEmpty(), qPrintable(QStringLiteral("press %1: %2").arg(i).arg(drawn)));
        const QImage expected = composed(layer, background);
        QString difference;
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(10);
            difference = reference::firstDifference(onScreen(), expected);
        } while (!difference.isEmpty() && waited.elapsed() < 3000);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("press %1: %2").arg(i).arg(difference)));
    }
}

QTEST_MAIN(TestCanvasPixels)
#include "test_canvas_pixels.moc"
