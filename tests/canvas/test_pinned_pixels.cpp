// A few lines and fills whose device pixels were worked out by hand, held
// against the canvas where the screen's device pixel ratio is the row's (ctest
// runs the program at 1, 2 and 1.5) and against the reference at every ratio.
//
// How each table was worked out, from the geometric line of a chart line
// (through the pixel centres, or between two rows for an even width, moved
// half a step back along itself) and Qt's aliased rules:
// - one device pixel wide: each column after the line's left end up to its
//   right end gets the pixel of the row the line is in at the column's centre
//   (at its left edge for a rising line);
// - wider: the pixels whose centres lie inside the pen's outline, the
//   rectangle of the pen's width around the line, its left and top edges
//   excluded;
// - a fill: its logical edges times the ratio, halves rounded up.

#include "canvas/canvas_surface.h"
#include "tests/canvas/reference/image_difference.h"
#include "tests/canvas/reference/reference_layer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cmath>

namespace {

constexpr QSize Area(20, 15);
constexpr charts::Colour Pen = charts::blue;

// The device layer of Area at `ratio` with `covered` in the pen's colour.
QImage expectedLayer(qreal ratio, const QList<QRect>& covered) {
    QImage image(QSize(static_cast<int>(std::ceil(Area.width() * ratio)),
                       static_cast<int>(std::ceil(Area.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    for (const QRect& run : covered) {
        for (int y = run.top(); y <= run.bottom(); ++y) {
            for (int x = run.left(); x <= run.right(); ++x) {
                image.setPixel(x, y, qRgb(Pen.red, Pen.green, Pen.blue));
            }
        }
    }
    return image;
}

// Draws the path (or fills `fill`) on the reference and, where the screen has
// the row's ratio, on the canvas, and holds both to the hand-made layer.
void check(qreal ratio, int width, const QList<QPoint>& path, const charts::Rect* fill,
           const QList<QRect>& covered) {
    const QImage expected = expectedLayer(ratio, covered);

    reference::ReferenceLayer layer;
    layer.reset(Area, ratio);
    if (fill != nullptr) {
        layer.fill(*fill, Pen);
    }
    for (qsizetype i = 1; i < path.size(); ++i) {
        layer.line({path[i - 1].x(), path[i - 1].y()}, {path[i].x(), path[i].y()}, width, Pen);
    }
    const QString againstReference = layer.firstDifference(expected);
    QVERIFY2(againstReference.isEmpty(), qPrintable("reference: " + againstReference));

    QWidget target;
    target.resize(Area);
    if (target.devicePixelRatioF() != ratio) {
        QSKIP("the canvas draws at the screen's ratio, which is not the row's");
    }
    canvas::CanvasSurface surface(&target);
    surface.repaintWindow();
    surface.setPenWidth(width);
    surface.setPenColour(Pen);
    surface.setBrushColour(Pen);
    if (fill != nullptr) {
        surface.fillRect(*fill);
    }
    if (!path.isEmpty()) {
        surface.moveTo(path.front().x(), path.front().y());
    }
    for (qsizetype i = 1; i < path.size(); ++i) {
        surface.lineTo(path[i].x(), path[i].y());
    }
    surface.flush();
    const QString againstCanvas = reference::firstDifference(surface.image(), expected);
    QVERIFY2(againstCanvas.isEmpty(), qPrintable("canvas: " + againstCanvas));
}

} // namespace

class TestPinnedPixels : public QObject {
    Q_OBJECT

private slots:
    void linePixels_data();
    void linePixels();
    void fillPixels_data();
    void fillPixels();
};

void TestPinnedPixels::linePixels_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QPoint>>("path");   // a moveTo, then each a lineTo
    QTest::addColumn<QList<QRect>>("covered"); // device pixels

    // Through (2, 1.25) to (8, 4.25): at the centre of column x it is at
    // 0.5 x + 0.5.
    QTest::newRow("one pixel wide, shallow, down right")
        << 1.0 << 1 << QList<QPoint>{{2, 1}, {8, 4}}
        << QList<QRect>{{2, 1, 1, 1}, {3, 2, 2, 1}, {5, 3, 2, 1}, {7, 4, 1, 1}};
    // Through (9, 4.75) to (3, 1.75): again 0.5 x + 0.5, the start in, the end
    // out.
    QTest::newRow("the same line backwards")
        << 1.0 << 1 << QList<QPoint>{{8, 4}, {2, 1}}
        << QList<QRect>{{3, 2, 2, 1}, {5, 3, 2, 1}, {7, 4, 2, 1}};
    // Through (2, 4.75) to (8, 1.75), taken at each column's left edge: at
    // 5.75 - 0.5 x.
    QTest::newRow("one pixel wide, rising")
        << 1.0 << 1 << QList<QPoint>{{2, 4}, {8, 1}}
        << QList<QRect>{{2, 4, 2, 1}, {4, 3, 2, 1}, {6, 2, 2, 1}};
    // Through (10, 9.75) to (14, 11.75), the outline one pixel either side:
    // corners (10.45, 8.86), (9.55, 10.64), (14.45, 10.86), (13.55, 12.64).
    QTest::newRow("two pixels wide, slanted")
        << 1.0 << 2 << QList<QPoint>{{10, 10}, {14, 12}}
        << QList<QRect>{{10, 9, 2, 1}, {10, 10, 4, 1}, {11, 11, 3, 1}, {13, 12, 1, 1}};
    // A corner: each line draws its start, so the corner pixel is the second's.
    QTest::newRow("two lines, one pixel wide, round a corner")
        << 1.0 << 1 << QList<QPoint>{{3, 3}, {7, 3}, {7, 6}}
        << QList<QRect>{{3, 3, 4, 1}, {7, 3, 1, 3}};
    // In device pixels through (4, 2.67) to (10, 4.67), one either side:
    // corners (4.32, 1.72), (3.68, 3.61), (10.32, 3.72), (9.68, 5.61).
    QTest::newRow("one pixel wide at ratio 2")
        << 2.0 << 1 << QList<QPoint>{{2, 1}, {5, 2}}
        << QList<QRect>{{4, 2, 3, 1}, {4, 3, 6, 1}, {6, 4, 4, 1}, {9, 5, 1, 1}};
    // Device edges 3 and 9 across, 3 and 6 down: no pixel centre on them.
    QTest::newRow("two pixels wide across at 1.5")
        << 1.5 << 2 << QList<QPoint>{{2, 3}, {6, 3}} << QList<QRect>{{3, 3, 6, 3}};
}

void TestPinnedPixels::linePixels() {
    QFETCH(qreal, ratio);
    QFETCH(int, width);
    QFETCH(QList<QPoint>, path);
    QFETCH(QList<QRect>, covered);
    check(ratio, width, path, nullptr, covered);
}

void TestPinnedPixels::fillPixels_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<charts::Rect>("rect");
    QTest::addColumn<QList<QRect>>("covered"); // device pixels

    QTest::newRow("unscaled") << 1.0 << charts::Rect{1, 1, 4, 3} << QList<QRect>{{1, 1, 3, 2}};
    QTest::newRow("doubled") << 2.0 << charts::Rect{1, 1, 4, 3} << QList<QRect>{{2, 2, 6, 4}};
    // Edges 1.5, 6, 1.5 and 4.5: halves up to 2 and 5.
    QTest::newRow("halves rounded up at 1.5")
        << 1.5 << charts::Rect{1, 1, 4, 3} << QList<QRect>{{2, 2, 4, 3}};
    // Edges 3, 7.5, 3 and 9: 7.5 up to 8.
    QTest::newRow("upside down at 1.5")
        << 1.5 << charts::Rect{5, 6, 2, 2} << QList<QRect>{{3, 3, 5, 6}};
}

void TestPinnedPixels::fillPixels() {
    QFETCH(qreal, ratio);
    QFETCH(charts::Rect, rect);
    QFETCH(QList<QRect>, covered);
    check(ratio, 1, {}, &rect, covered);
}

QTEST_MAIN(TestPinnedPixels)
#include "test_pinned_pixels.moc"
