// The main window as a whole: its start, a press drawing the charts into the
// real window, the error report, and the charts staying through exposes,
// resizes and scrolling.

#include "error_report.h"
#include "main_form.h"
#include "speed_button.h"
#include "spin_edit.h"

#include <QApplication>
#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

#include <cmath>

using ui::TForm1;

namespace {

QColor background() {
    return QApplication::palette().color(QPalette::Button);
}
const QColor chartColours[] = {Qt::black, Qt::red, Qt::blue, QColor(0, 128, 0), Qt::white};

QImage clientArea(TForm1& form) {
    return form.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void setFields(TForm1& form, const QStringList& texts) {
    ui::TSpinEdit* const fields[] = {form.SpinEdit1, form.SpinEdit2, form.SpinEdit3, form.SpinEdit4,
                                     form.SpinEdit5};
    for (int i = 0; i < 5; ++i) {
        fields[i]->setText(texts[i]);
    }
}

void clickButton(TForm1& form) {
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
}

// Closes the next modal box once it is open and hands back what it showed.
struct BoxWatcher {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool sawBox = false;

    void arm() {
        QTimer::singleShot(50, [this] { closeWhenOpen(); });
    }
    void closeWhenOpen() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            QTimer::singleShot(20, [this] { closeWhenOpen(); });
            return;
        }
        sawBox = true;
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    }
};

} // namespace

class TestMainForm : public QObject {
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
    std::unique_ptr<TForm1> form;
};

void TestMainForm::init() {
    form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void TestMainForm::cleanup() {
    form.reset();
}

void TestMainForm::startsWithOnesAndFocusInTheFirstField() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Дивелан"));
    QCOMPARE(form->pos(), QPoint(199, 103));
    QCOMPARE(form->size(), QSize(560, 455));
    QCOMPARE(form->SpeedButton1->text(), QStringLiteral("Построить"));
    QCOMPARE(form->SpeedButton1->geometry(), QRect(464, 136, 81, 25));
    ui::TSpinEdit* const fields[] = {form->SpinEdit1, form->SpinEdit2, form->SpinEdit3,
                                     form->SpinEdit4, form->SpinEdit5};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(fields[i]->text(), QStringLiteral("1"));
        QCOMPARE(fields[i]->geometry(), QRect(464, 8 + 24 * i, 81, 22));
        QCOMPARE(fields[i]->accessibleName(), QStringLiteral("Значение %1").arg(i + 1));
    }
    QCOMPARE(QApplication::focusWidget(), form->SpinEdit1);
    // Tab walks the fields in order and never stops on the button.
    for (int i = 1; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), fields[i]);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->SpinEdit1);
}

void TestMainForm::pressDrawsTheCharts_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("barTops");
    QTest::addColumn<QList<int>>("polylineYs");
    QTest::addColumn<QList<int>>("sectorStarts"); // the fifth runs to 628

    QTest::newRow("ones") << QStringList{"1", "1", "1", "1", "1"}
                          << QList<int>{200, 200, 200, 200, 200} << QList<int>{10, 10, 10, 10, 10}
                          << QList<int>{0, 125, 250, 375, 500};
    QTest::newRow("ten to fifty") << QStringList{"10", "20", "30", "40", "50"}
                                  << QList<int>{360, 320, 280, 240, 200}
                                  << QList<int>{130, 110, 90, 70, 50}
                                  << QList<int>{0, 41, 124, 249, 416};
}

void TestMainForm::pressDrawsTheCharts() {
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, barTops);
    QFETCH(QList<int>, polylineYs);
    QFETCH(QList<int>, sectorStarts);

    setFields(*form, texts);
    clickButton(*form);
    const QImage image = clientArea(*form);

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
        const QPoint inSector(qRound(75 + 40 * std::cos(angle)), qRound(75 + 40 * std::sin(angle)));
        QCOMPARE(image.pixelColor(inSector), chartColours[i]);

        // The polyline passes through the middle of each segment, in the
        // pie's last colour.
        const QPoint from = i == 0 ? QPoint(200, 150) : QPoint(200 + 40 * i, polylineYs[i - 1]);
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
    QCOMPARE(image.pixelColor(300, 401), QColor(Qt::white));
    QCOMPARE(image.pixelColor(300, 402), QColor(Qt::white));
    QCOMPARE(image.pixelColor(300, 403), background());
}

void TestMainForm::focusedFieldIsReadAsTyped() {
    // A press leaves the focus in the field, so its text is read unclamped.
    form->SpinEdit3->setFocus();
    form->SpinEdit3->setText(QString());
    QTest::keyClicks(form->SpinEdit3, QStringLiteral("20000"));
    clickButton(*form);
    QCOMPARE(QApplication::focusWidget(), form->SpinEdit3);
    QCOMPARE(form->figures().Values[2], 20000);

    // Leaving it brings it into range.
    QTest::keyClick(form->SpinEdit3, Qt::Key_Tab);
    QCOMPARE(form->SpinEdit3->text(), QStringLiteral("10000"));
    clickButton(*form);
    QCOMPARE(form->figures().Values[2], 10000);
}

void TestMainForm::arithmeticFailureIsReportedAndTheWindowCarriesOn() {
    clickButton(*form);
    const QImage before = clientArea(*form).copy(0, 0, 420, 420);

    form->SpinEdit5->setFocus();
    form->SpinEdit5->setText(QString());
    QTest::keyClicks(form->SpinEdit5, QStringLiteral("-4"));
    BoxWatcher watcher;
    watcher.arm();
    clickButton(*form);

    QVERIFY(watcher.sawBox);
    QCOMPARE(watcher.text, QStringLiteral("Floating point division by zero."));
    QCOMPARE(watcher.title, ui::applicationTitle(QCoreApplication::applicationFilePath()));
    QCOMPARE(watcher.icon, QMessageBox::Critical);

    // Nothing was drawn: the charts of the last good press stay, and the
    // field keeps its text and the focus.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(QApplication::focusWidget(), form->SpinEdit5);
    QCOMPARE(form->SpinEdit5->text(), QStringLiteral("-4"));
    QCOMPARE(clientArea(*form).copy(0, 0, 420, 420), before);

    // And the window works as before.
    form->SpinEdit5->setText(QStringLiteral("50"));
    clickButton(*form);
    QCOMPARE(form->figures().Sectors, (std::array<std::int32_t, 5>{11, 11, 11, 11, 581}));
}

void TestMainForm::chartsSurviveExposeAndResize() {
    setFields(*form, {"10", "20", "30", "40", "50"});
    clickButton(*form);
    const QImage drawn = clientArea(*form).copy(0, 0, 420, 420);

    form->hide();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(clientArea(*form).copy(0, 0, 420, 420), drawn);

    form->resize(300, 200);
    QTRY_COMPARE(form->viewport()->width() < 300 || form->viewport()->height() < 200, true);
    form->resize(560, 455);
    QTRY_COMPARE(form->viewport()->size(), QSize(560, 455));
    QCOMPARE(clientArea(*form).copy(0, 0, 420, 420), drawn);

    form->showMinimized();
    form->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(clientArea(*form).copy(0, 0, 420, 420), drawn);
}

void TestMainForm::scrollBarsMoveTheControlsButNotTheCharts() {
    clickButton(*form);
    const QImage drawn = clientArea(*form).copy(0, 0, 300, 140);
    QVERIFY(!form->horizontalScrollBar()->isVisible());
    QVERIFY(!form->verticalScrollBar()->isVisible());

    // Narrower than the controls' right edge at 545: a horizontal bar.
    form->resize(500, 455);
    QTRY_VERIFY(form->horizontalScrollBar()->isVisible());
    QVERIFY(!form->verticalScrollBar()->isVisible());
    QCOMPARE(form->horizontalScrollBar()->maximum(), 545 - form->viewport()->width());

    form->horizontalScrollBar()->setValue(20);
    QCOMPARE(form->SpinEdit1->pos(), QPoint(444, 8));
    QCOMPARE(form->SpeedButton1->pos(), QPoint(444, 136));
    QCOMPARE(clientArea(*form).copy(0, 0, 300, 140), drawn);

    // Lower than the button's bottom edge at 161: a vertical bar too.
    form->resize(500, 150);
    QTRY_VERIFY(form->verticalScrollBar()->isVisible());
    QCOMPARE(form->verticalScrollBar()->maximum(), 161 - form->viewport()->height());

    form->resize(560, 455);
    QTRY_VERIFY(!form->horizontalScrollBar()->isVisible());
    QCOMPARE(form->SpinEdit1->pos(), QPoint(464, 8));
}

void TestMainForm::fittedToTheScreensDpi() {
    // Run with QT_FONT_DPI set (a second ctest entry) to see the window
    // follow the screen; on the stored screen the layout is as stored.
    const int dpi = qRound(form->screen()->logicalDotsPerInch());
    if (qEnvironmentVariableIsSet("QT_FONT_DPI")) {
        QCOMPARE(dpi, qEnvironmentVariableIntValue("QT_FONT_DPI"));
    }
    const int expectedPixelSize = -ui::mulDiv(-11, dpi, 96);
    QCOMPARE(form->font().pixelSize(), expectedPixelSize);
    const int textHeight = QFontMetrics(form->font()).height();
    QCOMPARE(form->SpinEdit1->geometry(),
             textHeight == 13
                 ? QRect(464, 8, 81, 22)
                 : QRect(ui::mulDiv(464, textHeight, 13), ui::mulDiv(8, textHeight, 13),
                         ui::mulDiv(81, textHeight, 13), ui::mulDiv(22, textHeight, 13)));
    // The window and the charts keep their size and place.
    QCOMPARE(form->size(), QSize(560, 455));
}

QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
