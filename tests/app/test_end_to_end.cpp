// The built program as its own process on a real X server, driven with real
// X input (xdotool) and looked at through screenshots, as a person would use
// it: type into the fields, press the button, meet the error box, close the
// window.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <utility>

#include "tests/app/program_under_test.h"
#include "tests/support/qtest_try.h"

namespace {

const QRect clientRect = e2e::clientArea();
const QPoint buttonCentre = e2e::buttonCentre();

const QColor background(0xef, 0xef, 0xef);
const QColor barColours[] = {QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 0, 255),
                             QColor(0, 128, 0), QColor(255, 255, 255)};

using e2e::xdotool;

void clickAt(QPoint client) {
    const QPoint screen = clientRect.topLeft() + client;
    xdotool({"mousemove", QString::number(screen.x()), QString::number(screen.y()), "click", "1"});
}

// Puts text into a field the way a user does: click into it, select all, type.
void typeInto(int field, const QString& text) {
    clickAt(e2e::fieldPoint(field));
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", "--", text});
}

QImage clientArea() {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, clientRect.x(), clientRect.y(), clientRect.width(), clientRect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsWithItsWindow();
    void pressDrawsTheChartsOfTheOnes();
    void typedValuesAreDrawn();
    void arithmeticFailureShowsTheBoxAndTheProgramCarriesOn();
    void closingTheWindowEndsTheProgramWithCodeZero();

private:
    QStringList visibleWindows() const { return e2e::visibleWindows(program); }
    void expectBars(const QList<int>& tops);

    QProcess program;
    QString mainWindow;
};

void TestEndToEnd::initTestCase() {
    QString seen;
    mainWindow = e2e::startProgram(program, &seen);
    E2E_VERIFY_EMPTY(seen, "the window did not show");
    // Mapped is not yet painted: every test starts from the painted window.
    QTRY_COMPARE_WITH_TIMEOUT(clientArea().pixelColor(300, 300), background, 30000);
}

void TestEndToEnd::cleanupTestCase() {
    // Ended here only when a test before the last failed; it is then closed
    // as a user would and must still exit cleanly.
    if (program.state() != QProcess::NotRunning) {
        E2E_VERIFY_EMPTY(e2e::closeProgram(program, mainWindow),
                         "the program did not exit with 0 when its window was closed");
    }
}

void TestEndToEnd::startsWithItsWindow() {
    QCOMPARE(xdotool({"getwindowname", mainWindow}), QStringLiteral("Дивелан"));
    QTRY_COMPARE_WITH_TIMEOUT(clientArea().pixelColor(300, 300), background, 30000);
}

void TestEndToEnd::expectBars(const QList<int>& tops) {
    // Each bar's top edge with the background above it, and its foot.
    const auto probes = [&tops] {
        QList<std::pair<QPoint, QColor>> points;
        for (int i = 0; i < 5; ++i) {
            const int middle = 85 + 70 * i;
            points.append({{middle, tops[i] - 1}, background});
            points.append({{middle, tops[i]}, barColours[i]});
            points.append({{middle, 399}, barColours[i]});
        }
        // The pie's first sector starts black at three o'clock.
        points.append({{120, 78}, QColor(Qt::black)});
        return points;
    }();
    const auto drawn = [&probes] {
        const QImage image = clientArea();
        return std::all_of(probes.begin(), probes.end(), [&image](const auto& probe) {
            return image.pixelColor(probe.first) == probe.second;
        });
    };
    // Waits for the whole picture (a sanitizer build on a loaded machine
    // takes its time; the charts of an earlier press may still show), then
    // names the first point that differs, if any.
    QTRY_VERIFY_WITH_TIMEOUT(drawn(), 30000);
    const QImage image = clientArea();
    for (const auto& [point, colour] : probes)
        QCOMPARE(image.pixelColor(point), colour);
}

void TestEndToEnd::pressDrawsTheChartsOfTheOnes() {
    clickAt(buttonCentre);
    expectBars({200, 200, 200, 200, 200});
}

void TestEndToEnd::typedValuesAreDrawn() {
    typeInto(0, "10");
    for (const char* value : {"20", "30", "40", "50"}) {
        xdotool({"key", "Tab"}); // Tab selects the next field's text
        xdotool({"type", "--delay", "20", "--", value});
    }
    clickAt(buttonCentre);
    expectBars({360, 320, 280, 240, 200});
}

void TestEndToEnd::arithmeticFailureShowsTheBoxAndTheProgramCarriesOn() {
    const QImage before = clientArea().copy(0, 0, 420, 420);
    typeInto(0, "1");
    for (const char* value : {"1", "1", "1", "-4"}) {
        xdotool({"key", "Tab"});
        xdotool({"type", "--delay", "20", "--", value});
    }
    // The fifth field keeps the focus, so -4 is read as typed: the sum is 0.
    clickAt(buttonCentre);
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows().size(), 2, 30000);
    QString box;
    for (const QString& window : visibleWindows()) {
        if (window != mainWindow) {
            box = window;
        }
    }
    QCOMPARE(xdotool({"getwindowname", box}), QStringLiteral("fivecharts"));

    // Enter on the box's OK button closes it; nothing of the failed press
    // was drawn.
    xdotool({"windowfocus", "--sync", box});
    xdotool({"key", "Return"});
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows().size(), 1, 30000);
    // Where the box was, the window paints again once it has gone.
    QTRY_COMPARE_WITH_TIMEOUT(clientArea().copy(0, 0, 420, 420), before, 30000);

    // The window goes on working: the fifth field still holds -4 and the
    // focus, so typing over it and pressing again draws.
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", "--", "4"});
    clickAt(buttonCentre);
    expectBars({350, 350, 350, 350, 200}); // 1, 1, 1, 1, 4: bar factor 50
}

void TestEndToEnd::closingTheWindowEndsTheProgramWithCodeZero() {
    // One request, as a window manager's close button sends it: a program
    // still busy with the last press takes it when it gets to it.
    E2E_VERIFY_EMPTY(e2e::closeProgram(program, mainWindow),
                     "the program did not exit with 0 when its window was closed");
}

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
