// A long random session against the real, shown window: tens of thousands of
// events of every kind a user can produce (typed characters of every class,
// control keys, Enter and Ctrl+Enter, pastes of up to a megabyte, the arrow
// keys, presses and holds of the spin buttons, Tab and Shift+Tab, clicks into
// the fields, clicks and double clicks on the draw button, context menus,
// resizes, minimising, drags from one field onto another, middle-button
// pastes of the primary selection, pastes from another program over X).
// Error boxes and menus are closed as soon as they open.
//
// Every event is checked against what the field's rules say it must do, given
// the texts and the selection just before it: what typing lets through and
// what it beeps at, stepping, bringing into range on leaving, Tab selecting
// the whole text, pastes arriving unchanged, and a press computing the
// figures the engine gives for the values shown (or reporting its error in a
// modal box). After every event, every field but the one with the window's
// focus holds a number in 1..10000 or no number at all: a press relies on
// that. Afterwards the window must still draw the right charts.
//
// The session is reproducible: FIVECHARTS_SESSION_SEED picks the seed (it is
// printed) and FIVECHARTS_SESSION_EVENTS the number of events. The slowest
// event is reported; only a generous bound is asserted on it.
//
// The session and its checks are in random_session.*; its kinds of event,
// each with its weight and the function that sends and predicts it, are the
// one table in session_events.cpp.

#include "tests/ui/random_session.h"
#include "ui/draw_button.h"
#include "ui/main_window.h"
#include "ui/field/number_field.h"
#include "ui/field/number_text.h"

// Mouse events go through the window system layer, as real ones do.
#define QTEST_QPA_MOUSE_HANDLING

#include <QApplication>
#include <QtTest>

#include <array>
#include <random>

using ui::MainWindow;

namespace {

// The sanitizers slow the window down several times over; the session is
// made shorter there so the suite stays quick (the build defines
// FIVECHARTS_SANITIZED for this test in a sanitizer build). The bound on the
// slowest event is only a sanity check: pasting the megabyte into a field
// takes Qt a couple of seconds of text layout.
#ifdef FIVECHARTS_SANITIZED
constexpr int DefaultEvents = 10000;
constexpr qint64 SlowestEventBoundMs = 20000;
#else
constexpr int DefaultEvents = 30000;
constexpr qint64 SlowestEventBoundMs = 10000;
#endif
constexpr quint64 DefaultSeed = 20240229;

quint64 environmentNumber(const char* name, quint64 fallback) {
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestRandomSession : public QObject {
    Q_OBJECT

private slots:
    void sessionLeavesTheWindowWorking();
};

void TestRandomSession::sessionLeavesTheWindowWorking() {
    const quint64 seed = environmentNumber("FIVECHARTS_SESSION_SEED", DefaultSeed);
    const auto events =
        static_cast<int>(environmentNumber("FIVECHARTS_SESSION_EVENTS", DefaultEvents));
    qInfo("seed %llu (FIVECHARTS_SESSION_SEED), %d events (FIVECHARTS_SESSION_EVENTS)", seed,
          events);

    MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    Session session(window, seed);
    std::mt19937_64 kinds(seed ^ 0x9E3779B97F4A7C15u);
    for (int index = 0; index < events; ++index) {
        const EventKind& kind = Session::kindOf(index, kinds);
        if (!session.step(index, kind)) {
            QFAIL(qPrintable(QStringLiteral("event %1 (%2), seed %3: %4")
                                 .arg(index)
                                 .arg(QLatin1String(kind.name))
                                 .arg(seed)
                                 .arg(session.failure())));
        }
    }
    qInfo("%d presses, %d of them reported errors; longest field text %lld characters",
          session.pressesSeen, session.errorsSeen, static_cast<long long>(session.longestText));
    qInfo("slowest event: %s, %.1f ms; slowest but the megabyte paste: %s, %.1f ms",
          qPrintable(session.slowestEvent), static_cast<double>(session.slowestNs) / 1e6,
          qPrintable(session.slowestOtherEvent), static_cast<double>(session.slowestOtherNs) / 1e6);
    QVERIFY2(session.slowestNs < SlowestEventBoundMs * 1000000, "an event took far too long");

    // Afterwards the window still works: at its own size, five valid values
    // typed in and a press draw the charts of those values.
    window.resize(window.windowLayout().window.size());
    window.showNormal();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCoreApplication::processEvents();
    const auto& fields = window.fields();
    const std::array<QString, 5> values{"10", "20", "30", "40", "50"};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        QTest::mouseClick(fields[i]->textArea(), Qt::LeftButton);
        QTest::keyClick(fields[i], Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(fields[i], values[i]);
        QCOMPARE(fields[i]->text(), values[i]);
    }
    QTest::mouseClick(window.drawButton(), Qt::LeftButton);
    QCoreApplication::processEvents();

    const charts::ChartFigures& figures = window.figures();
    QCOMPARE(figures.values, (std::array<std::int32_t, 5>{10, 20, 30, 40, 50}));
    QCOMPARE(figures.sectors, (std::array<std::int32_t, 5>{41, 83, 125, 167, 209}));
    QCOMPARE(figures.lineFactor, 2);
    QCOMPARE(figures.barFactor, 4);

    const QImage image = window.canvas().image();
    QVERIFY(!image.isNull());
    const QColor bars[] = {Qt::black, Qt::red, Qt::blue, QColor(0, 128, 0), Qt::white};
    for (int i = 0; i < 5; ++i) {
        const int middle = 85 + 70 * i;
        const int top = 360 - 40 * i;
        QCOMPARE(image.pixelColor(middle, 399), bars[i]);
        QCOMPARE(image.pixelColor(middle, top), bars[i]);
        QCOMPARE(image.pixelColor(middle, top - 1).alpha(), 0);
    }
    QCOMPARE(image.pixelColor(120, 78), QColor(Qt::black)); // the pie's first sector

    for (ui::NumberField* field : fields) {
        QCOMPARE(field->value(), ui::parseNumber(field->text()).value_or(1));
    }
}

QTEST_MAIN(TestRandomSession)
#include "test_random_session.moc"
