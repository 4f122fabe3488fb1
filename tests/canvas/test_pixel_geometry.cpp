// The canvas's pixel geometry, function by function: the layer's device
// size, the band a fill covers, the geometric line Qt is given for a chart
// line, and the cut of that line to the layer. Plain arithmetic; no display.

#include "canvas/pixel_geometry.h"

#include <QTest>

#include <cmath>
#include <cstdint>
#include <limits>

using charts::Point;
using charts::Rect;

namespace {

// Checks the free functions of the canvas's geometry one at a time, comparing each result with a
// value worked out by hand. Qt Test runs every slot ending in _data first to fill a table, then
// calls the slot of the same name once per row, which fetches the row's inputs, makes one call and
// compares. The tests share only the constants here, so they can run alone or in any order. Where
// a function may have nothing to return, a null rectangle or line in the table stands for that
// outcome.
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
// The odd height matters: at ratios 1.5, 1.25 and 0.5 it gives a fraction of a device pixel, while
// the width of 560 stays whole.
constexpr QSize ClientArea(560, 455);

// A cut through coordinates of 2^31 lands within rounding of the edge.
bool near(const QLineF& actual, const QLineF& expected) {
    // The tolerance is absolute because many expected coordinates are 0. Doubles just below 2^31
    // are about 2.4e-7 apart, so 1e-6 leaves room for a few such steps.
    const auto close = [](QPointF a, QPointF b) {
        return std::abs(a.x() - b.x()) <= 1e-6 && std::abs(a.y() - b.y()) <= 1e-6;
    };
    // Ends are compared in order, so a cut that swaps the line's ends fails even though it covers
    // the same points.
    return close(actual.p1(), expected.p1()) && close(actual.p2(), expected.p2());
}

// Seventeen significant digits tell any two doubles apart, so a failure message also shows a
// difference in the last bit.
QByteArray describe(const QLineF& line) {
    return QStringLiteral("(%1, %2) to (%3, %4)")
        .arg(line.x1(), 0, 'g', 17)
        .arg(line.y1(), 0, 'g', 17)
        .arg(line.x2(), 0, 'g', 17)
        .arg(line.y2(), 0, 'g', 17)
        .toUtf8();
}

} // namespace

// A new test needs both of its functions declared under private slots, as Qt Test finds them by
// name through the meta-object.
class TestPixelGeometry : public QObject {
    Q_OBJECT

private slots:
    void layerSize_data();
    void layerSize();
    void clippedBand_data();
    void clippedBand();
    void penWidth_data();
    void penWidth();
    void pixelLine_data();
    void pixelLine();
    void clipLine_data();
    void clipLine();
    void lineOnLayer_data();
    void lineOnLayer();
    void lineBounds_data();
    void lineBounds();
    void deviceRect_data();
    void deviceRect();
};

void TestPixelGeometry::layerSize_data() {
    // Column names and types must match the QFETCH lines of the test exactly, and each row must
    // stream its values in column order; a mismatch shows up only at run time.
    QTest::addColumn<QSize>("logical");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("device");

    QTest::newRow("unscaled") << ClientArea << 1.0 << ClientArea;
    QTest::newRow("doubled") << ClientArea << 2.0 << QSize(1120, 910);
    // 455 * 1.5 is 682.5, which becomes 683, so the last logical row has device pixels under all
    // of it.
    QTest::newRow("half a pixel more is a pixel") << ClientArea << 1.5 << QSize(840, 683);
    QTest::newRow("a quarter more") << ClientArea << 1.25 << QSize(700, 569);
    QTest::newRow("one pixel at 1.5 touches two") << QSize(1, 1) << 1.5 << QSize(2, 2);
    QTest::newRow("shrunk") << ClientArea << 0.5 << QSize(280, 228);
    QTest::newRow("empty") << QSize(0, 0) << 2.0 << QSize(0, 0);
}

void TestPixelGeometry::layerSize() {
    QFETCH(QSize, logical);
    QFETCH(qreal, ratio);
    QFETCH(QSize, device);
    QCOMPARE(canvas::layerSize(logical, ratio), device);
}

// The input gives left, top, right and bottom edges, with right and bottom just outside the band;
// the expected QRect gives position and size. So {10, 20, 110, 60} is 100 wide and 40 high.
void TestPixelGeometry::clippedBand_data() {
    QTest::addColumn<Rect>("rect");
    QTest::addColumn<QRect>("band"); // null: nothing to fill

    QTest::newRow("ordinary") << Rect{10, 20, 110, 60} << QRect(10, 20, 100, 40);
    // The edges are put in order first: 400 and 360 make a band from 360 to 400, 40 high.
    QTest::newRow("bar stored upside down") << Rect{50, 400, 120, 360} << QRect(50, 360, 70, 40);
    QTest::newRow("both pairs inverted") << Rect{120, 400, 50, 360} << QRect(50, 360, 70, 40);
    QTest::newRow("one pixel") << Rect{7, 8, 8, 9} << QRect(7, 8, 1, 1);
    QTest::newRow("equal left and right") << Rect{30, 10, 30, 90} << QRect();
    QTest::newRow("equal top and bottom") << Rect{10, 44, 300, 44} << QRect();
    // Max - Min does not fit in 32 bits, so the edges have to be cut to the layer before a width
    // is taken from them.
    QTest::newRow("full int range across") << Rect{Min, 100, Max, 140} << QRect(0, 100, 560, 40);
    QTest::newRow("whole int plane inverted") << Rect{Max, Max, Min, Min} << QRect(0, 0, 560, 455);
    // In order, the edges run from 300 to Max; cut at the layer's height of 455, that leaves 155
    // rows.
    QTest::newRow("top far below, bottom inside")
        << Rect{10, Max, 100, 300} << QRect(10, 300, 90, 155);
    QTest::newRow("bottom right corner") << Rect{559, 454, Max, Max} << QRect(559, 454, 1, 1);
    // Column 559 is the layer's last, so a band that starts at 560 has no pixel on it.
    QTest::newRow("touching the right edge") << Rect{560, 0, Max, 455} << QRect();
    QTest::newRow("above the layer") << Rect{0, Min, 560, 0} << QRect();
    QTest::newRow("left of the layer") << Rect{-100, 10, -1, 50} << QRect();
    QTest::newRow("far right") << Rect{Max - 10, 10, Max, 50} << QRect();
}

void TestPixelGeometry::clippedBand() {
    QFETCH(Rect, rect);
    QFETCH(QRect, band);
    const std::optional<QRect> actual = canvas::clippedBand(rect, ClientArea);
    // Presence is compared first, so the result is dereferenced only when there is one.
    QCOMPARE(actual.has_value(), !band.isNull());
    if (actual) {
        QCOMPARE(*actual, band);
    }
}

// Widths are held between 1 and 65536 (1 << 16); the rows sit on both limits, just past them and
// at the ends of the int range.
void TestPixelGeometry::penWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("drawn");

    QTest::newRow("one") << 1 << 1;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("zero draws one pixel") << 0 << 1;
    QTest::newRow("negative draws one pixel") << -7 << 1;
    QTest::newRow("INT32_MIN draws one pixel") << Min << 1;
    QTest::newRow("the widest") << (1 << 16) << (1 << 16);
    QTest::newRow("wider than the widest") << (1 << 16) + 1 << (1 << 16);
    QTest::newRow("INT32_MAX") << Max << (1 << 16);
}

void TestPixelGeometry::penWidth() {
    QFETCH(int, width);
    QFETCH(int, drawn);
    QCOMPARE(canvas::penWidth(width), drawn);
}

void TestPixelGeometry::pixelLine_data() {
    QTest::addColumn<Point>("from");
    QTest::addColumn<Point>("to");
    QTest::addColumn<int>("width");
    QTest::addColumn<QLineF>("line");

    // Odd widths run through pixel centres, even ones between two rows
    // (columns); each end is moved half a step back along the line.
    QTest::newRow("across") << Point{10, 10} << Point{20, 10} << 1 << QLineF(10, 10.5, 20, 10.5);
    QTest::newRow("across backwards")
        << Point{20, 10} << Point{10, 10} << 1 << QLineF(21, 10.5, 11, 10.5);
    QTest::newRow("down") << Point{10, 10} << Point{10, 20} << 1 << QLineF(10.5, 10, 10.5, 20);
    QTest::newRow("up") << Point{10, 20} << Point{10, 10} << 1 << QLineF(10.5, 21, 10.5, 11);
    QTest::newRow("across, width 2")
        << Point{10, 30} << Point{50, 30} << 2 << QLineF(10, 30, 50, 30);
    QTest::newRow("down, width 2")
        << Point{200, 10} << Point{200, 100} << 2 << QLineF(200, 10, 200, 100);
    // The step per column is (1, 3/6), so half a step is (0.5, 0.25). Taken from the pixel centres
    // (2.5, 1.5) and (8.5, 4.5), it gives (2, 1.25) and (8, 4.25).
    QTest::newRow("shallow, down right")
        << Point{2, 1} << Point{8, 4} << 1 << QLineF(2, 1.25, 8, 4.25);
    // An even width leaves y at 4 rather than 4.5. The step is (-1, -0.5), so half a step back
    // adds (0.5, 0.25) to (8.5, 4), giving (9, 4.25).
    QTest::newRow("shallow, up left, width 2")
        << Point{8, 4} << Point{2, 1} << 2 << QLineF(9, 4.25, 3, 1.25);
    QTest::newRow("steep, down") << Point{5, 5} << Point{7, 13} << 1 << QLineF(5.375, 5, 7.375, 13);
    // A steep line steps by rows, here (0.25, -1). Half a step back from the centre (5.5, 13.5) is
    // (5.375, 14).
    QTest::newRow("steep, up, width 3")
        << Point{5, 13} << Point{7, 5} << 3 << QLineF(5.375, 14, 7.375, 6);
    QTest::newRow("45 degrees go across") << Point{0, 0} << Point{4, 4} << 1 << QLineF(0, 0, 4, 4);
    QTest::newRow("the whole int32 range")
        << Point{Min, 0} << Point{Max, 0} << 1 << QLineF(Min, 0.5, Max, 0.5);
}

void TestPixelGeometry::pixelLine() {
    QFETCH(Point, from);
    QFETCH(Point, to);
    QFETCH(int, width);
    QFETCH(QLineF, line);
    const QLineF actual = canvas::pixelLine(from, to, width);
    // The expected coordinates are whole numbers, halves, quarters and eighths, which doubles hold
    // exactly, so this test does without near().
    QVERIFY2(actual == line, describe(actual));
}

void TestPixelGeometry::clipLine_data() {
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<QLineF>("part"); // null: nothing inside

    // All against the area (0, 0) to (100, 100).
    QTest::newRow("inside") << QLineF(10, 10, 20, 20) << QLineF(10, 10, 20, 20);
    QTest::newRow("out through the right") << QLineF(50, 50, 150, 50) << QLineF(50, 50, 100, 50);
    QTest::newRow("across, backwards") << QLineF(150, 50, -50, 50) << QLineF(100, 50, 0, 50);
    QTest::newRow("corner to corner") << QLineF(-10, -10, 110, 110) << QLineF(0, 0, 100, 100);
    // The line reaches y = 0 halfway along, where x is halfway between 40 and 60.
    QTest::newRow("steep, in through the top")
        << QLineF(40, -100, 60, 100) << QLineF(50, 0, 60, 100);
    // The area's edges count as inside, so a line running along one is kept.
    QTest::newRow("along an edge") << QLineF(0, -20, 0, 50) << QLineF(0, 0, 0, 50);
    QTest::newRow("beside the area") << QLineF(110, 0, 120, 100) << QLineF();
    QTest::newRow("parallel, outside") << QLineF(0, -5, 100, -5) << QLineF();
    // The line meets y = 0 only at x = 110 and x = 100 only at y = -10. Its bounding box overlaps
    // the area, yet no point of it is inside.
    QTest::newRow("past a corner") << QLineF(90, -20, 120, 10) << QLineF();
    // Only one point is shared, and a part without length counts as nothing.
    QTest::newRow("ends in the area's corner") << QLineF(-10, -10, 0, 0) << QLineF();
    QTest::newRow("from 2^31 away") << QLineF(Min, 0.5, Max, 0.5) << QLineF(0, 0.5, 100, 0.5);
}

void TestPixelGeometry::clipLine() {
    QFETCH(QLineF, line);
    QFETCH(QLineF, part);
    const std::optional<QLineF> actual = canvas::clipLine(line, QRectF(0, 0, 100, 100));
    QVERIFY2(actual.has_value() == !part.isNull(), actual ? describe(*actual) : "nothing");
    if (actual) {
        QVERIFY2(near(*actual, part), describe(*actual));
    }
}

// The extra reach keeps a cut end out of sight: the pen extends half its width round that end,
// which lies width + 2 pixels off the layer.
void TestPixelGeometry::lineOnLayer_data() {
    QTest::addColumn<Point>("from");
    QTest::addColumn<Point>("to");
    QTest::addColumn<int>("width");
    QTest::addColumn<QLineF>("line"); // null: nothing to draw

    // The layer is the client area; the cut keeps width + 2 pixels beyond it.
    QTest::newRow("inside: the pixel line")
        << Point{10, 10} << Point{20, 10} << 1 << QLineF(10, 10.5, 20, 10.5);
    // Two equal points give no direction to step back along, so no line comes out.
    QTest::newRow("no length") << Point{10, 10} << Point{10, 10} << 2 << QLineF();
    QTest::newRow("width 0 draws as 1")
        << Point{10, 10} << Point{20, 10} << 0 << QLineF(10, 10.5, 20, 10.5);
    QTest::newRow("negative width draws as 1")
        << Point{10, 10} << Point{20, 10} << -7 << QLineF(10, 10.5, 20, 10.5);
    QTest::newRow("right to INT32_MAX")
        << Point{300, 200} << Point{Max, 200} << 1 << QLineF(300, 200.5, 563, 200.5);
    // The start is half a step back, at 50.5 + 0.5 = 51; the cut is at -(2 + 2) = -4.
    QTest::newRow("width 2 up to INT32_MIN")
        << Point{100, 50} << Point{100, Min} << 2 << QLineF(100, 51, 100, -4);
    QTest::newRow("to the far corner")
        << Point{5, 5} << Point{Max, Max} << 1 << QLineF(5, 5, 458, 458);
    QTest::newRow("wide pens reach further")
        << Point{300, 200} << Point{Max, 200} << 40 << QLineF(300, 200, 602, 200);
    // The reach uses the limited width of 65536, not Max, to which adding 2 would overflow an int.
    QTest::newRow("no pen reaches further than the widest")
        << Point{300, 200} << Point{Max, 200} << Max << QLineF(300, 200, 560 + (1 << 16) + 2, 200);
    QTest::newRow("off the layer") << Point{1000, 1000} << Point{2000, 1000} << 1 << QLineF();
    // The line runs at x = -9.5, beyond the reach of 3 pixels for width 1.
    QTest::newRow("passing outside the reach")
        << Point{-10, -10} << Point{-10, 500} << 1 << QLineF();
}

void TestPixelGeometry::lineOnLayer() {
    QFETCH(Point, from);
    QFETCH(Point, to);
    QFETCH(int, width);
    QFETCH(QLineF, line);
    const std::optional<QLineF> actual = canvas::lineOnLayer(from, to, width, ClientArea);
    QVERIFY2(actual.has_value() == !line.isNull(), actual ? describe(*actual) : "nothing");
    if (actual) {
        QVERIFY2(near(*actual, line), describe(*actual));
    }
}

void TestPixelGeometry::lineBounds_data() {
    QTest::addColumn<QLineF>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("bounds"); // null: none on the layer

    // Half the pen and a pixel round the ends, whole pixels, on the layer.
    QTest::newRow("across") << QLineF(10, 10.5, 20, 10.5) << 1 << QRect(8, 9, 14, 3);
    QTest::newRow("width 0 as 1") << QLineF(10, 10.5, 20, 10.5) << 0 << QRect(8, 9, 14, 3);
    QTest::newRow("down, width 2") << QLineF(200, 10, 200, 100) << 2 << QRect(198, 8, 4, 94);
    // With a margin of 2, y runs from -0.75 to 6.25, widens to -1 to 7 and is cut at the layer's
    // top to 0 to 7.
    QTest::newRow("slanted, backwards") << QLineF(9, 4.25, 3, 1.25) << 2 << QRect(1, 0, 10, 7);
    QTest::newRow("a wide pen") << QLineF(100, 100, 110, 100) << 40 << QRect(79, 79, 52, 42);
    QTest::newRow("cut to the layer") << QLineF(-3, 5, 563, 5) << 1 << QRect(0, 3, 560, 4);
    QTest::newRow("off the layer") << QLineF(-10, -10, -5, -5) << 1 << QRect();
}

void TestPixelGeometry::lineBounds() {
    QFETCH(QLineF, line);
    QFETCH(int, width);
    QFETCH(QRect, bounds);
    const QRect actual = canvas::lineBounds(line, width, ClientArea);
    // The result is a plain QRect, and an empty one need not be null, so only its emptiness is
    // checked when the row expects none.
    QCOMPARE(actual.isEmpty(), bounds.isNull());
    if (!bounds.isNull()) {
        QCOMPARE(actual, bounds);
    }
}

// Edges are scaled and then rounded outwards, so a device pixel that is only partly covered is
// still included.
void TestPixelGeometry::deviceRect_data() {
    QTest::addColumn<QRect>("logical");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRect>("device"); // null: none

    QTest::newRow("unscaled") << QRect(10, 20, 30, 40) << 1.0 << QRect(10, 20, 30, 40);
    QTest::newRow("doubled") << QRect(10, 20, 30, 40) << 2.0 << QRect(20, 40, 60, 80);
    // Edges 1.5, 1.5, 4.5 and 4.5: out to 1, 1, 5 and 5.
    QTest::newRow("rounded outwards at 1.5") << QRect(1, 1, 2, 2) << 1.5 << QRect(1, 1, 4, 4);
    QTest::newRow("the whole layer at 1.5")
        << QRect(QPoint(0, 0), ClientArea) << 1.5 << QRect(0, 0, 840, 683);
    QTest::newRow("cut to the layer") << QRect(550, 450, 20, 20) << 1.0 << QRect(550, 450, 10, 5);
    QTest::newRow("nothing") << QRect() << 2.0 << QRect();
}

void TestPixelGeometry::deviceRect() {
    QFETCH(QRect, logical);
    QFETCH(qreal, ratio);
    QFETCH(QRect, device);
    // The limit comes from layerSize at the same ratio, so a change to its rounding also moves the
    // whole-layer row here.
    const QRect actual = canvas::deviceRect(logical, ratio, canvas::layerSize(ClientArea, ratio));
    QCOMPARE(actual.isEmpty(), device.isNull());
    if (!device.isNull()) {
        QCOMPARE(actual, device);
    }
}

// No application object is created, so code that needs one, such as a QWidget, cannot be used in
// these tests. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_APPLESS_MAIN(TestPixelGeometry)
#include "test_pixel_geometry.moc"
