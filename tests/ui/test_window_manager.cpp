// The main window under a real window manager, Openbox, which the test starts
// on its X display with a configuration of its own and ends again: the frame
// it adds counts towards the window's outer size, and once the window has
// settled, resizes are the user's.

#include "tests/support/qtest_try.h"
#include "tests/ui/openbox.h"
#include "tests/ui/x_server.h"
#include "ui/main_window.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using Decoration = Openbox::Decoration;
using ui::MainWindow;

namespace {

const QRect outerRect(199, 103, 560, 455);

} // namespace

class TestWindowManager : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void frameCountsTowardsTheOuterSize_data();
    void frameCountsTowardsTheOuterSize();
    void userResizeIsKept_data();
    void userResizeIsKept();

private:
    QRect outerGeometry(xcb_window_t window) const {
        return m_x.outerGeometry(window).value_or(QRect());
    }

    XServer m_x;
};

void TestWindowManager::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs an X server");
    }
    QVERIFY(m_x.connected());
    if (m_x.selectionOwner("WM_S0") != XCB_NONE) {
        QSKIP("the display already has a window manager; these tests start their own");
    }
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty(),
             "openbox is not installed (scripts/test.sh installs it)");
}

void TestWindowManager::frameCountsTowardsTheOuterSize_data() {
    QTest::addColumn<Decoration>("decoration");
    QTest::addColumn<bool>("framed");
    QTest::newRow("title bar and border") << Decoration{"Clearlooks", true, true} << true;
    QTest::newRow("wider sides, no handle") << Decoration{"Breeze-ob", true, true} << true;
    QTest::newRow("border only") << Decoration{"Clearlooks", false, true} << true;
    QTest::newRow("no frame at all") << Decoration{"Clearlooks", false, false} << false;
}

void TestWindowManager::frameCountsTowardsTheOuterSize() {
    QFETCH(Decoration, decoration);
    QFETCH(bool, framed);
    Openbox openbox;
    QVERIFY2(openbox.start(decoration, m_x), "openbox did not start");

    MainWindow window;
    window.show();
    const auto client = static_cast<xcb_window_t>(window.winId());
    QTRY_COMPARE(m_x.property(client, "_NET_FRAME_EXTENTS").size(), std::size_t{4});
    const auto extents = m_x.property(client, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    const QSize frame(static_cast<int>(extents[0] + extents[1]),
                      static_cast<int>(extents[2] + extents[3]));
    QCOMPARE(!frame.isNull(), framed);

    // As the X server has it: the frame window around the client is the
    // outer rectangle, the client fills it but for the frame.
    const QSize clientSize(outerRect.size() - frame);
    QTRY_COMPARE(outerGeometry(client).size(), clientSize);
    QTRY_COMPARE(outerGeometry(m_x.topLevelOf(client)), outerRect);
    // And as Qt has it.
    QTRY_COMPARE(window.frameGeometry(), outerRect);
    QCOMPARE(window.size(), clientSize);
    // It stays that way.
    QTest::qWait(200);
    QCOMPARE(outerGeometry(m_x.topLevelOf(client)), outerRect);
    QCOMPARE(window.frameGeometry(), outerRect);
}

void TestWindowManager::userResizeIsKept_data() {
    QTest::addColumn<QSize>("drag");
    QTest::newRow("larger") << QSize(60, 40);
    QTest::newRow("smaller") << QSize(-100, -80);
}

void TestWindowManager::userResizeIsKept() {
    QFETCH(QSize, drag);
    Openbox openbox;
    QVERIFY2(openbox.start(Decoration{"Clearlooks", true, true}, m_x), "openbox did not start");

    MainWindow window;
    window.show();
    const auto client = static_cast<xcb_window_t>(window.winId());
    // Framed and fitted first: until the frame is there, Qt's frame geometry
    // is the window's own.
    QTRY_VERIFY(!m_x.property(client, "_NET_FRAME_EXTENTS").empty());
    QTRY_COMPARE(outerGeometry(m_x.topLevelOf(client)), outerRect);
    QTRY_COMPARE(window.frameGeometry(), outerRect);

    // The frame's bottom right-hand corner dragged with the mouse, at a
    // human pace. The window keeps running its event loop meanwhile: Openbox
    // waits for it to answer each step of the resize.
    const QPoint from = outerRect.bottomRight() - QPoint(1, 1);
    const QPoint to = from + QPoint(drag.width(), drag.height());
    auto moveTo = [](const QPoint& at) {
        return QStringList{"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep",
                           "0.03"};
    };
    QStringList gesture = moveTo(from) + QStringList{"mousedown", "1"};
    for (int step = 1; step <= 10; ++step) {
        gesture += moveTo(from + (to - from) * step / 10);
    }
    gesture += QStringList{"mouseup", "1"};
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), gesture);
    QVERIFY(xdotool.waitForStarted());
    QVERIFY(QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; }));
    QCOMPARE(xdotool.exitCode(), 0);

    const QRect resized(outerRect.topLeft(), outerRect.size() + drag);
    QTRY_COMPARE(outerGeometry(m_x.topLevelOf(client)), resized);
    QTRY_COMPARE(window.frameGeometry(), resized);
    QTest::qWait(200);
    QCOMPARE(window.frameGeometry(), resized);
}

QTEST_MAIN(TestWindowManager)
#include "test_window_manager.moc"
