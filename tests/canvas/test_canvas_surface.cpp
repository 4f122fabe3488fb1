/*
 * Drives the canvas's surface with single operations and compares its layer, pixel by pixel, with
 * images worked out from plain rectangles and loops. A test makes a Canvas, calls repaintWindow()
 * to get a cleared layer, draws, and reads the layer through flushed(). The pixels are then folded
 * to logical resolution by logical(), so the same expected image serves at whatever whole device
 * pixel ratio the run has. The far-end test instead compares two drawings of the surface with each
 * other, and the last test looks at what the widget shows rather than at the layer alone.
 */
#include "canvas/canvas_surface.h"
#include "tests/canvas/reference/image_difference.h"
#include "tests/support/qtest_try.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using charts::Colour;
using charts::Rect;

namespace {

constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
// The expected images are built at this size and Canvas resizes itself to it, so the two must stay
// equal for whole images to compare.
constexpr int Width = 560;
constexpr int Height = 455;

// Marks a logical pixel whose device pixels disagree: the layer was not
// drawn at device resolution, or a line edge fell inside a logical pixel.
constexpr QRgb Mixed = qRgba(1, 2, 3, 4);

// The window's client area in miniature: its background, then the charts.
class Canvas : public QWidget {
public:
    explicit Canvas(QWidget* parent = nullptr)
        : QWidget(parent) {
        setBackgroundRole(QPalette::Button);
        setAutoFillBackground(true);
        resize(Width, Height);
    }

    canvas::CanvasSurface surface{this};
    // Counts paint events, including those grab() causes, so a test must read it after its last
    // grab and before the drawing it waits for.
    int paints = 0;

protected:
    // Qt has already filled the background when this runs, because of setAutoFillBackground(), so
    // the background shows wherever the layer is transparent.
    void paintEvent(QPaintEvent* /*event*/) override {
        ++paints;
        QPainter painter(this);
        surface.paint(painter);
    }
};

// qRgb() sets alpha to 255, so these values stand for fully opaque pixels and differ from both
// transparent and Mixed.
QRgb rgb(Colour colour) {
    return qRgb(colour.red, colour.green, colour.blue);
}

// The layer at logical resolution, one pixel per dpr x dpr block.
QImage logical(const QImage& layer) {
    // The cast drops any fraction, so this is only right for whole ratios, which init() ensures.
    // At ratio 2 an 1120 x 910 layer becomes 560 x 455, and logical pixel (10, 10) stands for
    // device pixels 20 and 21 in both directions.
    const int ratio = static_cast<int>(layer.devicePixelRatio());
    const QImage device = layer.convertToFormat(QImage::Format_ARGB32);
    QImage result(device.width() / ratio, device.height() / ratio, QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QRgb first = device.pixel(x * ratio, y * ratio);
            bool same = true;
            for (int dy = 0; dy < ratio; ++dy) {
                for (int dx = 0; dx < ratio; ++dx) {
                    same = same && device.pixel(x * ratio + dx, y * ratio + dy) == first;
                }
            }
            // The expected images hold only alpha 0 or 255, so a Mixed pixel with its alpha of 4
            // matches none of them and fails the comparison.
            result.setPixel(x, y, same ? first : Mixed);
        }
    }
    return result;
}

// Has the size and format of what logical() returns for a fresh layer, so it serves both as the
// picture of an empty layer and as the start of other expected images.
QImage transparentImage() {
    QImage image(Width, Height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// On a difference QVERIFY2 returns from the function around it, so this belongs directly in a test
// function returning void, not in a helper or lambda that returns a value.
#define COMPARE_IMAGES(actual, expected)                                                           \
    do {                                                                                           \
        const QString difference = reference::firstDifference(actual, expected);                   \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                    \
    } while (false)

// The layer with everything drawn so far on it.
const QImage& flushed(canvas::CanvasSurface& surface) {
    // Flushing first matters: the image is read only once the operations so far are on it.
    surface.flush();
    return surface.image();
}

// The colour of logical pixel (x, y) of a grabbed widget.
QRgb grabbedPixel(const QPixmap& grab, int x, int y) {
    const auto ratio = grab.devicePixelRatio();
    // The grab's image is addressed in device pixels, so logical (70, 10) is read at (140, 20)
    // when the ratio is 2.
    return grab.toImage().pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

} // namespace

class TestCanvasSurface : public QObject {
    Q_OBJECT

private slots:
    void init();
    void nothingBeforeTheFirstRepaint();
    void fillRect_data();
    void fillRect();
    void lines_data();
    void lines();
    void farEndsDrawLikeNearOnes_data();
    void farEndsDrawLikeNearOnes();
    void stateKeptAcrossRepaints();
    void repaintClearsAndFollowsTheTargetSize();
    void windowShowsTheLayerOverItsBackground();
};

// Qt Test runs this before each test function and each data row, so a skip here keeps that row
// from running. A ratio of 1.5 has no whole block of device pixels per logical pixel for logical()
// to fold.
void TestCanvasSurface::init() {
    const qreal ratio = qGuiApp->devicePixelRatio();
    if (ratio != std::floor(ratio)) {
        QSKIP("pixel checks need a whole device pixel ratio");
    }
}

void TestCanvasSurface::nothingBeforeTheFirstRepaint() {
    Canvas canvas;
    canvas.surface.moveTo(5, 5);
    // With no layer there is nothing to draw on, but this must still leave the position at (50,
    // 50), where the line after the repaint starts.
    canvas.surface.lineTo(50, 50);
    canvas.surface.fillRect({0, 0, 100, 100});
    QVERIFY(flushed(canvas.surface).isNull());

    // The position moved all the same.
    canvas.surface.repaintWindow();
    canvas.surface.lineTo(60, 50);
    QImage expected = transparentImage();
    // Columns 50 to 59: the start pixel is drawn and the end pixel at 60 is not.
    for (int x = 50; x < 60; ++x) {
        expected.setPixel(x, 50, rgb(charts::black));
    }
    COMPARE_IMAGES(logical(flushed(canvas.surface)), expected);
}

void TestCanvasSurface::fillRect_data() {
    QTest::addColumn<Rect>("rect");

    QTest::newRow("ordinary") << Rect{10, 20, 110, 60};
    // The fields are left, top, right, bottom. Here top 400 lies below bottom 360, and the fill
    // must still cover rows 360 to 399.
    QTest::newRow("bar stored upside down") << Rect{50, 400, 120, 360};
    QTest::newRow("both pairs inverted") << Rect{120, 400, 50, 360};
    // Equal edges leave an empty band, so nothing may be drawn; the next row does the same for top
    // and bottom.
    QTest::newRow("equal left and right") << Rect{30, 10, 30, 90};
    QTest::newRow("equal top and bottom") << Rect{10, 44, 300, 44};
    QTest::newRow("one pixel") << Rect{7, 8, 8, 9};
    // Max - Min does not fit in 32 bits, so a width taken as a plain int32 difference would
    // overflow here.
    QTest::newRow("full int range across") << Rect{Min, 100, Max, 140};
    QTest::newRow("full int range down") << Rect{200, Min, 260, Max};
    QTest::newRow("whole int plane") << Rect{Min, Min, Max, Max};
    QTest::newRow("whole int plane inverted") << Rect{Max, Max, Min, Min};
    // The edges swap to 300 and Max, so rows 300 to 454 are filled.
    QTest::newRow("top far below, bottom inside") << Rect{10, Max, 100, 300};
    // The bottom edge is excluded, so of all these rows only row 0 is on the layer.
    QTest::newRow("far above to the top row") << Rect{10, Min, 100, 1};
    // Only the last pixel, (559, 454), is covered; the row after it starts one column further
    // right and must draw nothing.
    QTest::newRow("bottom right corner") << Rect{Width - 1, Height - 1, Max, Max};
    QTest::newRow("touching the right edge") << Rect{Width, 0, Max, Height};
    QTest::newRow("above the layer") << Rect{0, Min, Width, 0};
    QTest::newRow("left of the layer") << Rect{-100, 10, -1, 50};
    QTest::newRow("far right") << Rect{Max - 10, 10, Max, 50};
}

void TestCanvasSurface::fillRect() {
    QFETCH(Rect, rect);
    constexpr Colour brush = charts::red;

    Canvas canvas;
    // Set before the repaint, so the test also relies on the brush colour outliving it.
    canvas.surface.setBrushColour(brush);
    canvas.surface.repaintWindow();
    canvas.surface.fillRect(rect);

    // The band between the edges, left/top in, right/bottom out, in 64 bits.
    const auto left = std::min<std::int64_t>(rect.left, rect.right);
    const auto right = std::max<std::int64_t>(rect.left, rect.right);
    const auto top = std::min<std::int64_t>(rect.top, rect.bottom);
    const auto bottom = std::max<std::int64_t>(rect.top, rect.bottom);
    QImage expected = transparentImage();
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            if (x >= left && x < right && y >= top && y < bottom) {
                expected.setPixel(x, y, rgb(brush));
            }
        }
    }
    COMPARE_IMAGES(logical(flushed(canvas.surface)), expected);
}

void TestCanvasSurface::lines_data() {
    QTest::addColumn<int>("penWidth");
    // The first point is the moveTo, each further one a lineTo.
    QTest::addColumn<QList<QPoint>>("path");
    // Where the pen must be, as logical pixel rectangles; nothing else is drawn.
    QTest::addColumn<QList<QRect>>("covered");

    QTest::newRow("end point excluded")
        << 1 << QList<QPoint>{{10, 10}, {20, 10}} << QList<QRect>{{10, 10, 10, 1}};
    // The start pixel at 20 is drawn and the end pixel at 10 is not, so the columns are 11 to 20
    // rather than 10 to 19.
    QTest::newRow("drawn backwards")
        << 1 << QList<QPoint>{{20, 10}, {10, 10}} << QList<QRect>{{11, 10, 10, 1}};
    QTest::newRow("drawn upwards")
        << 1 << QList<QPoint>{{10, 20}, {10, 10}} << QList<QRect>{{10, 11, 1, 10}};
    QTest::newRow("no length") << 1 << QList<QPoint>{{10, 10}, {10, 10}} << QList<QRect>{};
    QTest::newRow("a path continues from its end")
        << 1 << QList<QPoint>{{10, 10}, {20, 10}, {20, 20}}
        << QList<QRect>{{10, 10, 10, 1}, {20, 10, 1, 10}};
    // Each corner is drawn by the line that starts there, so none is lost.
    QTest::newRow("a closed square")
        << 1 << QList<QPoint>{{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}
        << QList<QRect>{{10, 10, 10, 1}, {20, 10, 1, 10}, {11, 20, 10, 1}, {10, 11, 1, 10}};
    QTest::newRow("width 0 is one pixel")
        << 0 << QList<QPoint>{{10, 10}, {20, 10}} << QList<QRect>{{10, 10, 10, 1}};
    // Rows 50 up to 0 are on the layer, 51 with the start row; the end lies far outside, so no end
    // pixel is missing.
    QTest::newRow("up to INT32_MIN")
        << 1 << QList<QPoint>{{100, 50}, {100, Min}} << QList<QRect>{{100, 0, 1, 51}};
    QTest::newRow("down to INT32_MAX")
        << 1 << QList<QPoint>{{5, 400}, {5, Max}} << QList<QRect>{{5, 400, 1, Height - 400}};
    QTest::newRow("right to INT32_MAX")
        << 1 << QList<QPoint>{{300, 200}, {Max, 200}} << QList<QRect>{{300, 200, Width - 300, 1}};
    QTest::newRow("from INT32_MIN on the left")
        << 1 << QList<QPoint>{{Min, 100}, {40, 100}} << QList<QRect>{{0, 100, 40, 1}};
    // An even width has no middle pixel row: the line at y = 30 covers rows 29 and 30, and one
    // down at x = 200 covers columns 199 and 200.
    QTest::newRow("width 2 across")
        << 2 << QList<QPoint>{{10, 30}, {50, 30}} << QList<QRect>{{10, 29, 40, 2}};
    QTest::newRow("width 2 down") << 2 << QList<QPoint>{{200, 10}, {200, 100}}
                                  << QList<QRect>{{199, 10, 2, 90}};
    QTest::newRow("width 2 up to INT32_MIN")
        << 2 << QList<QPoint>{{100, 50}, {100, Min}} << QList<QRect>{{99, 0, 2, 51}};
}

void TestCanvasSurface::lines() {
    QFETCH(int, penWidth);
    QFETCH(QList<QPoint>, path);
    QFETCH(QList<QRect>, covered);
    constexpr Colour pen = charts::blue;

    Canvas canvas;
    canvas.surface.repaintWindow();
    canvas.surface.setPenWidth(penWidth);
    canvas.surface.setPenColour(pen);
    canvas.surface.moveTo(path.front().x(), path.front().y());
    // Each lineTo starts where the one before ended, so only the first point needs a moveTo.
    for (qsizetype i = 1; i < path.size(); ++i) {
        canvas.surface.lineTo(path[i].x(), path[i].y());
    }

    QImage expected = transparentImage();
    QPainter painter(&expected);
    for (const QRect& area : covered) {
        painter.fillRect(area, QColor::fromRgb(rgb(pen)));
    }
    painter.end();
    COMPARE_IMAGES(logical(flushed(canvas.surface)), expected);
}

void TestCanvasSurface::farEndsDrawLikeNearOnes_data() {
    QTest::addColumn<int>("penWidth");
    // Two lines on the same ray that both reach beyond the layer.
    QTest::addColumn<QLine>("far");
    QTest::addColumn<QLine>("near");

    // 2 * K is 2147483646, one below Max, so the far ends stay within int while keeping an exact
    // slope of 1 to 2. The near ends keep it too: (300, 400) to (0, -200) moves 300 across and 600
    // up.
    constexpr int K = (1 << 30) - 1;
    QTest::newRow("to the far corner") << 1 << QLine(5, 5, Max, Max) << QLine(5, 5, 1000, 1000);
    QTest::newRow("from the far corner")
        << 1 << QLine(Min, Min, 300, 300) << QLine(-1000, -1000, 300, 300);
    QTest::newRow("shallow, down right") << 1 << QLine(0, 0, 2 * K, K) << QLine(0, 0, 1200, 600);
    QTest::newRow("steep, up left")
        << 1 << QLine(300, 400, 300 - K, 400 - 2 * K) << QLine(300, 400, 0, -200);
    QTest::newRow("width 2, shallow, up right")
        << 2 << QLine(0, 400, 2 * K, 400 - K) << QLine(0, 400, 1200, -200);
}

// A far end must not move the part of the line that shows.
void TestCanvasSurface::farEndsDrawLikeNearOnes() {
    QFETCH(int, penWidth);
    QFETCH(QLine, far);
    QFETCH(QLine, near);

    // Each line gets a canvas of its own, so no position or pixel carries over from the other.
    auto draw = [&](QLine line) {
        Canvas canvas;
        canvas.surface.repaintWindow();
        canvas.surface.setPenWidth(penWidth);
        canvas.surface.moveTo(line.x1(), line.y1());
        canvas.surface.lineTo(line.x2(), line.y2());
        return logical(flushed(canvas.surface));
    };
    const QImage expected = draw(near);
    // Two blank layers would compare equal, so the near line must have drawn something for the
    // comparison to mean anything.
    QVERIFY(expected != transparentImage());
    COMPARE_IMAGES(draw(far), expected);
}

void TestCanvasSurface::stateKeptAcrossRepaints() {
    Canvas canvas;
    canvas::CanvasSurface& surface = canvas.surface;

    // A new surface: a black one-pixel pen at (0, 0) and a white brush.
    surface.repaintWindow();
    // No moveTo comes first: the line starts at the initial position (0, 0) and covers columns 0
    // to 3.
    surface.lineTo(4, 0);
    surface.fillRect({0, 10, 3, 11});
    QImage expected = transparentImage();
    for (int x = 0; x < 4; ++x) {
        expected.setPixel(x, 0, rgb(charts::black));
    }
    for (int x = 0; x < 3; ++x) {
        expected.setPixel(x, 10, rgb(charts::white));
    }
    COMPARE_IMAGES(logical(flushed(surface)), expected);

    surface.setPenWidth(2);
    surface.setPenColour(charts::green);
    surface.setBrushColour(charts::red);
    surface.moveTo(30, 40);
    // Pen, brush and position are all set before these two repaints, and the drawing after them
    // must still use them while the earlier pixels are gone.
    surface.repaintWindow();
    surface.repaintWindow();
    surface.lineTo(40, 40);
    surface.fillRect({0, 100, 5, 101});
    expected = transparentImage();
    QPainter painter(&expected);
    // Ten columns from x = 30, and rows 39 and 40 for a pen of width 2 at y = 40.
    painter.fillRect(QRect(30, 39, 10, 2), QColor::fromRgb(rgb(charts::green)));
    painter.fillRect(QRect(0, 100, 5, 1), QColor::fromRgb(rgb(charts::red)));
    painter.end();
    COMPARE_IMAGES(logical(flushed(surface)), expected);
}

void TestCanvasSurface::repaintClearsAndFollowsTheTargetSize() {
    Canvas canvas;
    canvas::CanvasSurface& surface = canvas.surface;
    const qreal ratio = canvas.devicePixelRatioF();

    surface.repaintWindow();
    QCOMPARE(flushed(surface).size(), QSize(Width, Height) * ratio);
    QCOMPARE(flushed(surface).devicePixelRatio(), ratio);
    QCOMPARE(flushed(surface).format(), QImage::Format_ARGB32_Premultiplied);
    // Puts white and black on the layer, so that the repaint below has something to clear.
    surface.fillRect({0, 0, Width, Height});
    surface.lineTo(100, 100);

    surface.repaintWindow();
    COMPARE_IMAGES(logical(flushed(surface)), transparentImage());

    // Growing the target alone keeps the layer; the next repaint follows it.
    canvas.resize(Width + 40, Height + 20);
    // The layer is still 560 wide, so of this rectangle only column 559 can show.
    surface.fillRect({Width - 1, 0, Width + 40, 1});
    QCOMPARE(flushed(surface).size(), QSize(Width, Height) * ratio);
    QCOMPARE(flushed(surface).pixel(static_cast<int>((Width - 1) * ratio), 0), rgb(charts::white));
    surface.repaintWindow();
    QCOMPARE(flushed(surface).size(), QSize(Width + 40, Height + 20) * ratio);
    // The layer is now 600 x 475, and this fills just its last logical pixel, (599, 474), which
    // holds the last device pixel read below.
    surface.fillRect({Width + 39, Height + 19, Max, Max});
    QCOMPARE(flushed(surface).pixel(flushed(surface).width() - 1, flushed(surface).height() - 1),
             rgb(charts::white));
}

void TestCanvasSurface::windowShowsTheLayerOverItsBackground() {
    Canvas canvas;
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    const QRgb background = canvas.palette().color(QPalette::Button).rgb();
    const QRgb red = rgb(charts::red);
    const QRgb blue = rgb(charts::blue);
    // Samples a point outside the red square, one inside it, one on the blue line and one just
    // below it, so a missing, shifted or thicker drawing shows up.
    auto showsTheCharts = [&] {
        const QPixmap shot = canvas.grab();
        return grabbedPixel(shot, 5, 5) == background && grabbedPixel(shot, 20, 20) == red &&
               grabbedPixel(shot, 70, 10) == blue && grabbedPixel(shot, 70, 11) == background;
    };

    canvas.surface.repaintWindow();
    QCOMPARE(grabbedPixel(canvas.grab(), 20, 20), background);

    // Each drawing, once flushed, asks for a repaint of the window.
    int paints = canvas.paints;
    canvas.surface.setBrushColour(charts::red);
    canvas.surface.fillRect({10, 10, 50, 50});
    canvas.surface.flush();
    // The paint event arrives through the event loop, so this keeps processing events until the
    // count rises or the wait times out.
    QTRY_VERIFY(canvas.paints > paints);
    paints = canvas.paints;
    canvas.surface.setPenColour(charts::blue);
    canvas.surface.moveTo(60, 10);
    canvas.surface.lineTo(80, 10);
    canvas.surface.flush();
    QTRY_VERIFY(canvas.paints > paints);
    QVERIFY(showsTheCharts());

    // Nothing is drawn again from here to the next repaintWindow(), so the picture has to come
    // from the kept layer after hiding and after resizing.
    canvas.hide();
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QVERIFY(showsTheCharts());

    canvas.resize(Width / 2, Height / 2);
    QVERIFY(showsTheCharts());
    canvas.resize(Width + 100, Height + 100);
    QVERIFY(showsTheCharts());
    // (610, 505) is inside the grown widget but beyond the 560 x 455 layer, so only the background
    // can be there.
    QCOMPARE(grabbedPixel(canvas.grab(), Width + 50, Height + 50), background);

    // Read again because the grabs above have raised the count. Clearing with no drawing after it
    // must also bring a repaint once flushed.
    paints = canvas.paints;
    canvas.surface.repaintWindow();
    canvas.surface.flush();
    QTRY_VERIFY(canvas.paints > paints);
    const QPixmap cleared = canvas.grab();
    QCOMPARE(grabbedPixel(cleared, 20, 20), background);
    QCOMPARE(grabbedPixel(cleared, 70, 10), background);
}

QTEST_MAIN(TestCanvasSurface)
#include "test_canvas_surface.moc"
