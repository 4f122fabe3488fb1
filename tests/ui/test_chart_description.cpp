// What the chart area tells a screen reader: the five values and the shares of
// the pie as it is drawn, set by a press that draws and kept through one that
// fails.

#include "charts/chart_figures.h"
#include "ui/chart_description.h"
#include "ui/field/number_field.h"
#include "ui/main_window.h"

#include <QtTest>

#include <array>

using Values = std::array<std::int32_t, 5>;
Q_DECLARE_METATYPE(Values)

class TestChartDescription : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void describesThePieAsDrawn_data();
    void describesThePieAsDrawn();
    void windowDescribesItsLastDrawnCharts();
};

void TestChartDescription::initTestCase() {
    // The description is Russian on any system: an English default locale
    // must not turn its decimal commas into points.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestChartDescription::describesThePieAsDrawn_data() {
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("description");

    // Sectors of 125 steps each; white takes the 128 left of the 628.
    QTest::newRow("ones") << Values{1, 1, 1, 1, 1}
                          << QStringLiteral("Значение 1: 1 — 19,9 % круга; "
                                            "Значение 2: 1 — 19,9 % круга; "
                                            "Значение 3: 1 — 19,9 % круга; "
                                            "Значение 4: 1 — 19,9 % круга; "
                                            "Значение 5: 1 — 20,4 % круга.");
    // Sectors 41, 83, 125, 167; white runs from 416 to the end, 212 steps.
    QTest::newRow("ten to fifty") << Values{10, 20, 30, 40, 50}
                                  << QStringLiteral("Значение 1: 10 — 6,5 % круга; "
                                                    "Значение 2: 20 — 13,2 % круга; "
                                                    "Значение 3: 30 — 19,9 % круга; "
                                                    "Значение 4: 40 — 26,6 % круга; "
                                                    "Значение 5: 50 — 33,8 % круга.");
    // The fifth sector truncates to 0, yet white draws the last 4 steps.
    QTest::newRow("fifth sector truncated away")
        << Values{10000, 10000, 10000, 10000, 1}
        << QStringLiteral("Значение 1: 10000 — 24,8 % круга; "
                          "Значение 2: 10000 — 24,8 % круга; "
                          "Значение 3: 10000 — 24,8 % круга; "
                          "Значение 4: 10000 — 24,8 % круга; "
                          "Значение 5: 1 — 0,6 % круга.");
    // A first sector of 0: red starts before the first line, black never shows.
    QTest::newRow("first sector of 0") << Values{1, 10000, 10000, 10000, 10000}
                                       << QStringLiteral("Значение 1: 1 — 0,0 % круга; "
                                                         "Значение 2: 10000 — 24,8 % круга; "
                                                         "Значение 3: 10000 — 24,8 % круга; "
                                                         "Значение 4: 10000 — 24,8 % круга; "
                                                         "Значение 5: 10000 — 25,5 % круга.");
    // A value past the maximum, as a press reads a focused field: sectors
    // 627, 0, 0, 0, so red, blue and green all start at step 627 and white,
    // the last to start there, draws it.
    QTest::newRow("four colours start on the last step")
        << Values{20000, 1, 1, 1, 1}
        << QStringLiteral("Значение 1: 20000 — 99,8 % круга; "
                          "Значение 2: 1 — 0,0 % круга; "
                          "Значение 3: 1 — 0,0 % круга; "
                          "Значение 4: 1 — 0,0 % круга; "
                          "Значение 5: 1 — 0,2 % круга.");
    // Sum -1: sectors of -628 put every running total outside the pie, and
    // the whole pie stays black.
    QTest::newRow("totals never met") << Values{1, 1, 1, 1, -5}
                                      << QStringLiteral("Значение 1: 1 — 100,0 % круга; "
                                                        "Значение 2: 1 — 0,0 % круга; "
                                                        "Значение 3: 1 — 0,0 % круга; "
                                                        "Значение 4: 1 — 0,0 % круга; "
                                                        "Значение 5: -5 — 0,0 % круга.");
}

void TestChartDescription::describesThePieAsDrawn() {
    QFETCH(Values, values);
    QFETCH(QString, description);

    charts::ChartFigures figures;
    charts::computeFigures(figures, values);
    QCOMPARE(ui::chartDescription(figures), description);
}

void TestChartDescription::windowDescribesItsLastDrawnCharts() {
    ui::MainWindow window;
    QWidget* chartArea = window.viewport();
    QCOMPARE(chartArea->accessibleName(), QStringLiteral("Диаграммы"));
    QCOMPARE(chartArea->accessibleDescription(), QStringLiteral("Диаграммы ещё не построены."));

    const QStringList texts{"10", "20", "30", "40", "50"};
    for (std::size_t i = 0; i < 5; ++i) {
        window.fields()[i]->setText(texts[static_cast<qsizetype>(i)]);
    }
    window.computeAndDrawCharts();
    const QString drawn = QStringLiteral("Значение 1: 10 — 6,5 % круга; "
                                         "Значение 2: 20 — 13,2 % круга; "
                                         "Значение 3: 30 — 19,9 % круга; "
                                         "Значение 4: 40 — 26,6 % круга; "
                                         "Значение 5: 50 — 33,8 % круга.");
    QCOMPARE(chartArea->accessibleDescription(), drawn);

    // A sum of 0 stops the press before anything is drawn; the description
    // still tells of the charts on the window.
    window.fields()[4]->setText(QStringLiteral("-100"));
    QVERIFY_THROWS_EXCEPTION(charts::ArithmeticError, window.computeAndDrawCharts());
    QCOMPARE(chartArea->accessibleDescription(), drawn);
}

QTEST_MAIN(TestChartDescription)
#include "test_chart_description.moc"
