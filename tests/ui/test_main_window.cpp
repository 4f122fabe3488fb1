// The main window as a whole: its start, a press drawing the charts into the
// real window, the error report, and the charts staying through exposes,
// resizes and scrolling.

#include "tests/support/message_box_watcher.h"
#include "tests/support/qtest_try.h"
#include "ui/error_report.h"
#include "ui/field/number_field.h"
#include "ui/draw_button.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <cmath>

using ui::MainWindow;

namespace {

// Drives a real MainWindow with mouse and key events and checks the result by reading pixels from
// a grab of its viewport. A test puts texts into the five fields, presses the draw button, then
// compares single pixels, cropped images or the numbers in figures(). init() builds and activates
// a new window before every test and every data row, and cleanup() destroys it, so no state
// carries over. Pixels that no chart covers are expected in the palette's button colour.
QColor background() {
    return QApplication::palette().color(QPalette::Button);
}
// Index i is the colour of both bar i and pie sector i. The last entry, white, is also that of the
// polyline and the axes.
const QColor chartColours[] = {Qt::black, Qt::red, Qt::blue, QColor(0, 128, 0), Qt::white};

// The result is in viewport coordinates, without the scroll bars. The fixed RGB32 format lets two
// grabs be compared as whole images, whatever format the platform's pixmap has.
QImage clientArea(MainWindow& window) {
    return window.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void setFields(MainWindow& window, const QStringList& texts) {
    const auto& fields = window.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        fields[i]->setText(texts[static_cast<qsizetype>(i)]);
    }
}

void clickButton(MainWindow& window) {
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithOnesAndFocusInTheFirstField();
    void pressDrawsTheCharts_data();
    void pressDrawsTheCharts();
    void focusedFieldIsReadAsTyped();
    void arithmeticFailureIsReportedAndTheWindowCarriesOn();
    void chartsSurviveExposeAndResize();
    void scrollBarsMoveTheControlsButNotTheCharts();
    void fittedToTheScreensDpi();

private:
    std::unique_ptr<MainWindow> window;
};

// Waiting for activation matters because QApplication::focusWidget() reports a field only in an
// active window. If the wait fails, Qt Test skips the test body.
void TestMainWindow::init() {
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestMainWindow::cleanup() {
    window.reset();
}

void TestMainWindow::startsWithOnesAndFocusInTheFirstField() {
    QCOMPARE(window->windowTitle(), QStringLiteral("Дивелан"));
    QCOMPARE(window->pos(), QPoint(199, 103));
    QCOMPARE(window->size(), QSize(560, 455));
    QCOMPARE(window->drawButton()->text(), QStringLiteral("Построить"));
    QCOMPARE(window->drawButton()->geometry(), QRect(464, 136, 81, 25));
    const auto& fields = window->fields();
    for (int i = 0; i < 5; ++i) {
        const ui::NumberField* field = fields[static_cast<std::size_t>(i)];
        QCOMPARE(field->text(), QStringLiteral("1"));
        QCOMPARE(field->geometry(), QRect(464, 8 + 24 * i, 81, 22));
        QCOMPARE(field->accessibleName(), QStringLiteral("Значение %1").arg(i + 1));
    }
    QCOMPARE(QApplication::focusWidget(), window->fields()[0]);
    // Tab walks the fields in order and never stops on the button.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fields[i]);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window->fields()[0]);
}

// The expected numbers follow from the values. Bars stand on y 400 and the largest value gets 200
// pixels: 10 of 50 gives 400 - 40 = 360. Polyline points rise from y 150, by 140 per unit for the
// ones and by 2 per unit in the second row, so 10 lands on 130. Sectors are in hundredths of a
// radian, each share of 628 cut to a whole number: 10 of 150 gives 41 and 20 gives 83, so the
// third starts at 124.
void TestMainWindow::pressDrawsTheCharts_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("barTops");
    QTest::addColumn<QList<int>>("polylineYs");
    QTest::addColumn<QList<int>>("sectorStarts"); // the fifth runs to 628

    QTest::newRow("ones") << QStringList{"1", "1", "1", "1", "1"}
                          << QList<int>{200, 200, 200, 200, 200} << QList<int>{10, 10, 10, 10, 10}
                          << QList<int>{0, 125, 250, 375, 500};
    // The fourth sector is 167 wide, from 249 to 416. The fifth takes the rest up to 628, so what
    // the truncation cut off ends up in it.
    QTest::newRow("ten to fifty") << QStringList{"10", "20", "30", "40", "50"}
                                  << QList<int>{360, 320, 280, 240, 200}
                                  << QList<int>{130, 110, 90, 70, 50}
                                  << QList<int>{0, 41, 124, 249, 416};
}

void TestMainWindow::pressDrawsTheCharts() {
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, barTops);
    QFETCH(QList<int>, polylineYs);
    QFETCH(QList<int>, sectorStarts);

    setFields(*window, texts);
    clickButton(*window);
    const QImage image = clientArea(*window);

    for (int i = 0; i < 5; ++i) {
        const int middleX = 85 + 70 * i;
        // Each bar fills from its upper edge down to the baseline, exactly.
        QCOMPARE(image.pixelColor(middleX, barTops[i] - 1), background());
        QCOMPARE(image.pixelColor(middleX, barTops[i]), chartColours[i]);
        QCOMPARE(image.pixelColor(middleX, 399), chartColours[i]);
        QCOMPARE(image.pixelColor(middleX, 400), background());

        // The middle of each pie sector shows its colour.
        const int end = i < 4 ? sectorStarts[i + 1] : 628;
        const double angle = 0.01 * (sectorStarts[i] + end) / 2.0;
        // A point 40 pixels from the pie's centre at (75, 75). Screen y grows downwards, so
        // growing angles run clockwise: for the first of the ones the angle is 0.625 and the point
        // (107, 98).
        const QPoint inSector(qRound(75 + 40 * std::cos(angle)), qRound(75 + 40 * std::sin(angle)));
        QCOMPARE(image.pixelColor(inSector), chartColours[i]);

        // The polyline passes through the middle of each segment, in the
        // pie's last colour.
        const QPoint from = i == 0 ? QPoint(200, 150) : QPoint(200 + 40 * i, polylineYs[i - 1]);
        // Each step is 40 pixels to the right, and the first segment starts at the axes' origin.
        // For the ones it ends at (240, 10), so the sampled middle is (220, 80).
        const QPoint to(240 + 40 * i, polylineYs[i]);
        QCOMPARE(image.pixelColor((from + to) / 2), QColor(Qt::white));
    }
    // The axes: the line chart's 1 pixel wide, the bar chart's 2.
    QCOMPARE(image.pixelColor(200, 80), QColor(Qt::white));
    QCOMPARE(image.pixelColor(199, 80), background());
    QCOMPARE(image.pixelColor(300, 150), QColor(Qt::white));
    QCOMPARE(image.pixelColor(300, 149), background());
    QCOMPARE(image.pixelColor(300, 151), background());
    QCOMPARE(image.pixelColor(47, 300), QColor(Qt::white));
    QCOMPARE(image.pixelColor(48, 300), QColor(Qt::white));
    QCOMPARE(image.pixelColor(46, 300), background());
    QCOMPARE(image.pixelColor(49, 300), background());
    // The horizontal axis takes rows 401 and 402, leaving row 400 as a gap under the bars.
    QCOMPARE(image.pixelColor(300, 401), QColor(Qt::white));
    QCOMPARE(image.pixelColor(300, 402), QColor(Qt::white));
    QCOMPARE(image.pixelColor(300, 403), background());
}

void TestMainWindow::focusedFieldIsReadAsTyped() {
    // A press leaves the focus in the field, so its text is read unclamped.
    window->fields()[2]->setFocus();
    // Clears the initial 1, which would otherwise stay among the typed digits.
    window->fields()[2]->setText(QString());
    QTest::keyClicks(window->fields()[2], QStringLiteral("20000"));
    clickButton(*window);
    QCOMPARE(QApplication::focusWidget(), window->fields()[2]);
    QCOMPARE(window->figures().values[2], 20000);

    // Leaving it brings it into range.
    QTest::keyClick(window->fields()[2], Qt::Key_Tab);
    QCOMPARE(window->fields()[2]->text(), QStringLiteral("10000"));
    clickButton(*window);
    QCOMPARE(window->figures().values[2], 10000);
}

void TestMainWindow::arithmeticFailureIsReportedAndTheWindowCarriesOn() {
    clickButton(*window);
    const QImage before = clientArea(*window).copy(0, 0, 420, 420);

    window->fields()[4]->setFocus();
    window->fields()[4]->setText(QString());
    // Four ones and -4 add up to zero, the sum the sector shares are divided by.
    QTest::keyClicks(window->fields()[4], QStringLiteral("-4"));
    // Has to exist before the click, since the box opens and is closed while the click is still
    // being delivered.
    MessageBoxWatcher watcher;
    clickButton(*window);

    QCOMPARE(watcher.boxes().size(), 1);
    const SeenBox& box = watcher.boxes().front();
    QCOMPARE(box.text, QStringLiteral("Floating point division by zero."));
    QCOMPARE(box.title, ui::applicationTitle(QCoreApplication::applicationFilePath()));
    QCOMPARE(box.icon, QMessageBox::Critical);

    // Nothing was drawn: the charts of the last good press stay, and the
    // field keeps its text and the focus.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The box had taken the activation, and no field counts as focused until the window has it
    // back.
    QCOMPARE(QApplication::focusWidget(), window->fields()[4]);
    QCOMPARE(window->fields()[4]->text(), QStringLiteral("-4"));
    QCOMPARE(clientArea(*window).copy(0, 0, 420, 420), before);

    // And the window works as before.
    window->fields()[4]->setText(QStringLiteral("50"));
    clickButton(*window);
    // sectors holds widths, not starts: 1, 1, 1, 1 and 50 add up to 54, so 628 / 54 is cut to 11
    // and 50 * 628 / 54 to 581.
    QCOMPARE(window->figures().sectors, (std::array<std::int32_t, 5>{11, 11, 11, 11, 581}));
}

void TestMainWindow::chartsSurviveExposeAndResize() {
    setFields(*window, {"10", "20", "30", "40", "50"});
    clickButton(*window);
    const QImage drawn = clientArea(*window).copy(0, 0, 420, 420);

    window->hide();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(clientArea(*window).copy(0, 0, 420, 420), drawn);

    window->resize(300, 200);
    // A scroll bar now takes part of the viewport. The check processes events until that has
    // happened, so the later growth really starts from a smaller viewport.
    QTRY_COMPARE(window->viewport()->width() < 300 || window->viewport()->height() < 200, true);
    window->resize(560, 455);
    QTRY_COMPARE(window->viewport()->size(), QSize(560, 455));
    QCOMPARE(clientArea(*window).copy(0, 0, 420, 420), drawn);

    window->showMinimized();
    window->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(clientArea(*window).copy(0, 0, 420, 420), drawn);
}

void TestMainWindow::scrollBarsMoveTheControlsButNotTheCharts() {
    clickButton(*window);
    const QImage drawn = clientArea(*window).copy(0, 0, 300, 140);
    QVERIFY(!window->horizontalScrollBar()->isVisible());
    QVERIFY(!window->verticalScrollBar()->isVisible());

    // Narrower than the controls' right edge at 545: a horizontal bar.
    window->resize(500, 455);
    QTRY_VERIFY(window->horizontalScrollBar()->isVisible());
    QVERIFY(!window->verticalScrollBar()->isVisible());
    QCOMPARE(window->horizontalScrollBar()->maximum(), 545 - window->viewport()->width());

    window->horizontalScrollBar()->setValue(20);
    QCOMPARE(window->fields()[0]->pos(), QPoint(444, 8));
    QCOMPARE(window->drawButton()->pos(), QPoint(444, 136));
    QCOMPARE(clientArea(*window).copy(0, 0, 300, 140), drawn);

    // An arrow moves a line of the window's text (13 pixels here), not a pixel.
    const int line = QFontMetrics(window->font()).height();
    window->horizontalScrollBar()->setValue(0);
    window->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window->horizontalScrollBar()->value(), line);
    QCOMPARE(window->fields()[0]->pos(), QPoint(464 - line, 8));

    // Lower than the button's bottom edge at 161: a vertical bar too.
    window->resize(500, 150);
    QTRY_VERIFY(window->verticalScrollBar()->isVisible());
    QCOMPARE(window->verticalScrollBar()->maximum(), 161 - window->viewport()->height());
    window->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(window->verticalScrollBar()->value(), std::min(line, 161 - window->viewport()->height()));

    window->resize(560, 455);
    QTRY_VERIFY(!window->horizontalScrollBar()->isVisible());
    QCOMPARE(window->fields()[0]->pos(), QPoint(464, 8));
}

void TestMainWindow::fittedToTheScreensDpi() {
    // Run with QT_FONT_DPI set (a second ctest entry) to see the window
    // follow the screen; at 96 pixels per inch the layout is as designed.
    const int dpi = qRound(window->screen()->logicalDotsPerInch());
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        QCOMPARE(dpi, qEnvironmentVariableIntValue("QT_FONT_DPI"));
    }
    // The two minus signs cancel: 96 dots per inch gives 11 pixels, 192 gives 22.
    const int expectedPixelSize = -ui::mulDiv(-11, dpi, 96);
    QCOMPARE(window->font().pixelSize(), expectedPixelSize);
    // The layout scales with the text's height over 13, not with the dpi: a height of 26 would put
    // the field at (928, 16), 162 by 44.
    const int textHeight = QFontMetrics(window->font()).height();
    QCOMPARE(window->fields()[0]->geometry(),
             textHeight == 13
                 ? QRect(464, 8, 81, 22)
                 : QRect(ui::mulDiv(464, textHeight, 13), ui::mulDiv(8, textHeight, 13),
                         ui::mulDiv(81, textHeight, 13), ui::mulDiv(22, textHeight, 13)));
    // The window and the charts keep their size and place.
    QCOMPARE(window->size(), QSize(560, 455));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
