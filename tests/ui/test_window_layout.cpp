// Fitting the designed layout to a screen, and the faces the window's fonts
// are pinned to.

#include "ui/fonts.h"
#include "ui/window_layout.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QtTest>

using ui::WindowLayout;

// Checks the rounding helper, the fitted rectangles and font heights, and the fonts that are
// really resolved, each from a table of rows. Qt Test pairs a test slot with the slot of the same
// name ending in _data and runs it once per row; QFETCH reads a column by name, so names and types
// must match on both sides. The layout rows supply the text height themselves, which keeps those
// results independent of the installed fonts, whereas the font test needs the expected faces to be
// present.
class TestWindowLayout : public QObject {
    Q_OBJECT

private slots:
    void mulDivRoundsHalfAwayFromZero_data();
    void mulDivRoundsHalfAwayFromZero();
    void fittedLayout_data();
    void fittedLayout();
    void fontsArePinned_data();
    void fontsArePinned();
};

void TestWindowLayout::mulDivRoundsHalfAwayFromZero_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("expected");
    QTest::newRow("font at 120 ppi") << -11 << 120 << 96 << -14; // -13.75
    QTest::newRow("font at 144 ppi") << -11 << 144 << 96 << -17; // -16.5, away from zero
    QTest::newRow("positive half") << 3 << 1 << 2 << 2;          // 1.5
    // The designed width 81 at text height 16, the same sum that gives the button's width of 100
    // in fittedLayout_data().
    QTest::newRow("below half") << 81 << 16 << 13 << 100;        // 99.69
    // The product, 6000000000, does not fit in 32 bits, so the multiplication has to be done in a
    // wider type.
    QTest::newRow("no overflow") << 2000000000 << 3 << 4 << 1500000000;
    // The sign of the quotient decides the direction: 10 / -4 is negative, so the half goes down
    // to -3.
    QTest::newRow("negative denominator") << 10 << 1 << -4 << -3; // -2.5
}

void TestWindowLayout::mulDivRoundsHalfAwayFromZero() {
    QFETCH(int, number);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, expected);
    QCOMPARE(ui::mulDiv(number, numerator, denominator), expected);
}

void TestWindowLayout::fittedLayout_data() {
    QTest::addColumn<int>("pixelsPerInch");
    QTest::addColumn<int>("textHeight"); // what the window's font measures on that screen
    QTest::addColumn<int>("expectedFontHeight");
    QTest::addColumn<QRect>("expectedFirstField");
    QTest::addColumn<QRect>("expectedButton");
    QTest::addColumn<int>("expectedButtonFontHeight");

    QTest::newRow("96 ppi, text height 13")
        << 96 << 13 << -11 << QRect(464, 8, 81, 22) << QRect(464, 136, 81, 25) << -16;
    // The font follows the screen, but a text height of 13 keeps the controls.
    QTest::newRow("120 ppi, same text height")
        << 120 << 13 << -14 << QRect(464, 8, 81, 22) << QRect(464, 136, 81, 25) << -16;
    // The controls scale by 16/13: 464 becomes 571.08 and so 571, 22 becomes 27.08 and so 27, and
    // the button's font goes from -16 to -19.69 and so -20. The window's font scales by 120/96
    // instead.
    QTest::newRow("120 ppi, text height 16")
        << 120 << 16 << -14 << QRect(571, 10, 100, 27) << QRect(571, 167, 100, 31) << -20;
    // A face whose text height is not 13 at 96 pixels per inch.
    QTest::newRow("96 ppi, text height 15")
        << 96 << 15 << -11 << QRect(535, 9, 93, 25) << QRect(535, 157, 93, 29) << -18;
}

void TestWindowLayout::fittedLayout() {
    QFETCH(int, pixelsPerInch);
    QFETCH(int, textHeight);
    QFETCH(int, expectedFontHeight);
    QFETCH(QRect, expectedFirstField);
    QFETCH(QRect, expectedButton);
    QFETCH(int, expectedButtonFontHeight);

    QString measuredFamily;
    int measuredHeight = 0;
    // The callback takes the place of measuring a real font: it records what it was asked for and
    // answers with the row's height.
    const WindowLayout layout =
        ui::fittedLayout(pixelsPerInch, [&](const QString& family, int height) {
            measuredFamily = family;
            measuredHeight = height;
            return textHeight;
        });
    // The text height is measured in the window's font as scaled for the screen.
    QCOMPARE(measuredFamily, QStringLiteral("MS Sans Serif"));
    QCOMPARE(measuredHeight, expectedFontHeight);
    QCOMPARE(layout.fontHeight, expectedFontHeight);
    QCOMPARE(layout.fields[0], expectedFirstField);
    QCOMPARE(layout.button, expectedButton);
    QCOMPARE(layout.buttonFontHeight, expectedButtonFontHeight);
    // The window itself never scales.
    QCOMPARE(layout.window, QRect(199, 103, 560, 455));
}

void TestWindowLayout::fontsArePinned_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("textHeight");
    QTest::newRow("window") << "MS Sans Serif" << -11 << "DejaVu Sans" << 13;
    QTest::newRow("button") << "Times New Roman" << -16 << "Liberation Serif" << 17;
}

void TestWindowLayout::fontsArePinned() {
    QFETCH(QString, requested);
    QFETCH(int, height);
    QFETCH(QString, family);
    QFETCH(int, textHeight);
    const QFont font = ui::layoutFont(requested, height);
    // QFontInfo describes the font that was matched, not the one asked for, so a missing face
    // shows up here as a different family.
    QCOMPARE(QFontInfo(font).family(), family);
    // A negative height gives the character size in pixels, so -11 must resolve to 11 pixels.
    QCOMPARE(QFontInfo(font).pixelSize(), -height);
    // For the window's font this is the 13 at which fittedLayout_data() expects the controls to
    // keep their designed size.
    QCOMPARE(QFontMetrics(font).height(), textHeight);
}

QTEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
