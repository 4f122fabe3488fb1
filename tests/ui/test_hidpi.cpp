// The window on a screen scaled by two (QT_SCALE_FACTOR=2, set before the
// application starts): the window and its controls keep their logical
// geometry, and the charts are drawn at device resolution. A line one
// logical pixel wide covers exactly the two device pixels of that logical
// pixel, with nothing blended into its edges; the edges of the bars and of
// the axes fall between device pixels 2n - 1 and 2n; the slanted pie lines
// are drawn with device pixels, not as a doubled picture.

#include "ui/field/number_field.h"
#include "ui/draw_button.h"
#include "ui/main_window.h"
#include "ui/window_layout.h"

#include <QApplication>
#include <QtTest>

#include <array>
#include <cmath>
#include <memory>
#include <set>

namespace {

constexpr int Scale = 2;

// The pixels of a line of the grab, across or along an axis.
enum class Direction { Horizontal, Vertical };

QString hex(QRgb colour) {
    return QStringLiteral("#%1").arg(colour & 0xffffffU, 6, 16, QLatin1Char('0'));
}

} // namespace

Q_DECLARE_METATYPE(Direction)

class TestHiDpi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowKeepsItsLogicalGeometry();
    void grabIsAtDeviceResolution();
    void axesCoverWholeLogicalPixels_data();
    void axesCoverWholeLogicalPixels();
    void barsCoverWholeLogicalPixels_data();
    void barsCoverWholeLogicalPixels();
    void barChartIsAlignedToLogicalPixels();
    void pieIsDrawnAtDeviceResolution();

private:
    QRgb pixel(int x, int y) const { return m_grab.pixel(x, y); }
    // Whether every aligned 2x2 block of device pixels in the logical rect is
    // of one colour; where not, says which.
    bool alignedToLogicalPixels(const QRect& logical, QString* where) const;

    std::unique_ptr<ui::MainWindow> m_window;
    QImage m_grab; // the client area after a press with all fields at 1
    QRgb m_background = 0;
};

void TestHiDpi::initTestCase() {
    m_window = std::make_unique<ui::MainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->devicePixelRatioF(), qreal{Scale});

    // All ones: the pie in five sectors, the line chart at y = 10 and five
    // bars from the baseline y = 400 up to y = 200.
    for (ui::NumberField* field : m_window->fields()) {
        field->setValue(1);
    }
    m_window->computeAndDrawCharts();
    const QPixmap grab = m_window->viewport()->grab();
    QCOMPARE(grab.devicePixelRatio(), qreal{Scale});
    m_grab = grab.toImage().convertToFormat(QImage::Format_RGB32);
    m_background = m_window->viewport()->palette().color(QPalette::Button).rgb();
}

void TestHiDpi::windowKeepsItsLogicalGeometry() {
    // The screen's logical resolution stays 96 pixels per inch, so the
    // designed layout is used as it is.
    const ui::WindowLayout designed;
    // The outer size is the designed one with or without a frame around it.
    QCOMPARE(m_window->frameGeometry().size(), designed.window.size());
    QCOMPARE(m_window->viewport()->size(), m_window->size());
    QCOMPARE(m_window->windowLayout().fontHeight, designed.fontHeight);
    QCOMPARE(m_window->windowLayout().buttonFontHeight, designed.buttonFontHeight);
    QCOMPARE(m_window->font().pixelSize(), -designed.fontHeight);
    QCOMPARE(m_window->drawButton()->font().pixelSize(), -designed.buttonFontHeight);

    QCOMPARE(m_window->drawButton()->geometry(), designed.button);
    const auto& fields = m_window->fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        QCOMPARE(fields[i]->geometry(), designed.fields[i]);
    }
}

void TestHiDpi::grabIsAtDeviceResolution() {
    QCOMPARE(m_grab.size(), m_window->viewport()->size() * Scale);
    const QImage layer = m_window->canvas().image();
    QCOMPARE(layer.size(), m_window->viewport()->size() * Scale);
    QCOMPARE(layer.devicePixelRatio(), qreal{Scale});
}

void TestHiDpi::axesCoverWholeLogicalPixels_data() {
    QTest::addColumn<Direction>("direction"); // of the axis
    QTest::addColumn<int>("at");              // its x (vertical) or y (horizontal)
    QTest::addColumn<int>("penWidth");
    QTest::addColumn<int>("cut");  // where along the axis it is looked across
    QTest::addColumn<int>("edge"); // where it starts (vertical) or stops (horizontal)

    // Drawn unscaled, a line of width w at c covers the pixels c - w/2 up to
    // c - w/2 + w - 1; scaled by two it must cover twice those, no more.
    QTest::newRow("line chart, y axis, 1 px") << Direction::Vertical << 200 << 1 << 85 << 20;
    QTest::newRow("line chart, x axis, 1 px") << Direction::Horizontal << 150 << 1 << 300 << 400;
    QTest::newRow("bar chart, y axis, 2 px") << Direction::Vertical << 48 << 2 << 300 << 190;
    QTest::newRow("bar chart, x axis, 2 px") << Direction::Horizontal << 402 << 2 << 300 << 402;
}

void TestHiDpi::axesCoverWholeLogicalPixels() {
    QFETCH(Direction, direction);
    QFETCH(int, at);
    QFETCH(int, penWidth);
    QFETCH(int, cut);
    QFETCH(int, edge);
    const bool vertical = direction == Direction::Vertical;
    // The device pixel i across the axis, at the cut.
    const auto across = [&](int i) {
        return vertical ? pixel(i, cut * Scale) : pixel(cut * Scale, i);
    };
    // The device pixel i along the axis, on its first device line.
    const int first = (at - penWidth / 2) * Scale;
    const auto along = [&](int i) {
        return vertical ? pixel(first, i) : pixel(i, first);
    };

    const int last = first + penWidth * Scale - 1;
    const QRgb colour = across(first);
    QVERIFY2(colour != m_background, "the axis is not there");
    // Two device pixels either side: background, and nothing in between.
    for (int i = first - 2; i <= last + 2; ++i) {
        const QRgb expected = i >= first && i <= last ? colour : m_background;
        QVERIFY2(across(i) == expected,
                 qPrintable(QStringLiteral("device pixel %1 across the axis is %2, not %3 "
                                           "(the axis should cover %4..%5)")
                                .arg(i)
                                .arg(hex(across(i)), hex(expected))
                                .arg(first)
                                .arg(last)));
    }

    const QRgb before = along(edge * Scale - 1);
    const QRgb after = along(edge * Scale);
    QVERIFY2((before == colour && after == m_background) ||
                 (before == m_background && after == colour),
             qPrintable(QStringLiteral("the end of the axis at %1 is not between device pixels "
                                       "%2 (%3) and %4 (%5)")
                            .arg(edge)
                            .arg(edge * Scale - 1)
                            .arg(hex(before))
                            .arg(edge * Scale)
                            .arg(hex(after))));
}

void TestHiDpi::barsCoverWholeLogicalPixels_data() {
    QTest::addColumn<QRect>("bar"); // logical, from the baseline y = 400 up to y = 200
    QTest::addColumn<QColor>("colour");

    const std::array<QColor, 5> colours{QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 0, 255),
                                        QColor(0, 128, 0), QColor(255, 255, 255)};
    for (int i = 0; i < 5; ++i) {
        QTest::addRow("bar %d", i + 1)
            << QRect(50 + 70 * i, 200, 70, 200) << colours[static_cast<std::size_t>(i)];
    }
}

void TestHiDpi::barsCoverWholeLogicalPixels() {
    QFETCH(QRect, bar);
    QFETCH(QColor, colour);
    const QRect device(bar.topLeft() * Scale, bar.size() * Scale);
    const QRgb fill = colour.rgb();

    // The bar's outermost device rows and columns are the bar's; the ones
    // just outside are not (a neighbour bar, the background).
    for (int x = device.left(); x <= device.right(); ++x) {
        QCOMPARE(hex(pixel(x, device.top())), hex(fill));
        QCOMPARE(hex(pixel(x, device.bottom())), hex(fill));
        QVERIFY(pixel(x, device.top() - 1) != fill);
        QVERIFY(pixel(x, device.bottom() + 1) != fill);
    }
    for (int y = device.top(); y <= device.bottom(); ++y) {
        QCOMPARE(hex(pixel(device.left(), y)), hex(fill));
        QCOMPARE(hex(pixel(device.right(), y)), hex(fill));
        QVERIFY(pixel(device.left() - 1, y) != fill);
        QVERIFY(pixel(device.right() + 1, y) != fill);
    }
}

bool TestHiDpi::alignedToLogicalPixels(const QRect& logical, QString* where) const {
    for (int y = logical.top(); y <= logical.bottom(); ++y) {
        for (int x = logical.left(); x <= logical.right(); ++x) {
            const QRgb corner = pixel(x * Scale, y * Scale);
            for (int dy = 0; dy < Scale; ++dy) {
                for (int dx = 0; dx < Scale; ++dx) {
                    if (pixel(x * Scale + dx, y * Scale + dy) != corner) {
                        *where = QStringLiteral("logical pixel %1,%2 is not of one colour: "
                                                "device pixel %3,%4 is %5, %6,%7 is %8")
                                     .arg(x)
                                     .arg(y)
                                     .arg(x * Scale)
                                     .arg(y * Scale)
                                     .arg(hex(corner))
                                     .arg(x * Scale + dx)
                                     .arg(y * Scale + dy)
                                     .arg(hex(pixel(x * Scale + dx, y * Scale + dy)));
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

void TestHiDpi::barChartIsAlignedToLogicalPixels() {
    // The bar chart is all horizontal and vertical edges: every logical pixel
    // of it, axes and bars, is one colour through its four device pixels.
    QString where;
    QVERIFY2(alignedToLogicalPixels(QRect(QPoint(40, 180), QPoint(410, 410)), &where),
             qPrintable(where));
}

void TestHiDpi::pieIsDrawnAtDeviceResolution() {
    const QPoint centre(75 * Scale, 75 * Scale);
    const int box = 64 * Scale;
    // The chart colours and the background, and nothing blended from them.
    const std::set<QRgb> palette{m_background,    qRgb(0, 0, 0),   qRgb(255, 0, 0),
                                 qRgb(0, 0, 255), qRgb(0, 128, 0), qRgb(255, 255, 255)};
    int mixedBlocks = 0;
    double reach = 0;
    for (int y = centre.y() - box; y < centre.y() + box; ++y) {
        for (int x = centre.x() - box; x < centre.x() + box; ++x) {
            const QRgb p = pixel(x, y);
            QVERIFY2(palette.count(p) == 1,
                     qPrintable(QStringLiteral("device pixel %1,%2 is %3, no chart colour")
                                    .arg(x)
                                    .arg(y)
                                    .arg(hex(p))));
            if (p != m_background) {
                reach = std::max(reach, std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()));
            }
            if (x % Scale == 0 && y % Scale == 0 &&
                (pixel(x + 1, y) != p || pixel(x, y + 1) != p || pixel(x + 1, y + 1) != p)) {
                ++mixedBlocks;
            }
        }
    }
    // Radius 60 logical pixels.
    QVERIFY2(reach > 59 * Scale && reach < 61 * Scale,
             qPrintable(QStringLiteral("the pie reaches %1 device pixels out").arg(reach)));
    // A doubled picture drawn at logical resolution would have none: the
    // slanted edges of the sectors and of the rim are drawn in device pixels.
    QVERIFY2(mixedBlocks > 100, qPrintable(QStringLiteral("%1 logical pixels of the pie are not "
                                                          "of one colour")
                                               .arg(mixedBlocks)));
}

int main(int argc, char* argv[]) {
    // Before the application object exists, which reads it once.
    qputenv("QT_SCALE_FACTOR", QByteArray::number(Scale));
    QApplication application(argc, argv);
    TestHiDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_hidpi.moc"
