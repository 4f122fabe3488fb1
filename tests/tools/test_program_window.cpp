// tools::viewableWindowOf, which the end-to-end tests and the scripts wait
// for the program's window with, against windows of the test's own on a real
// X server: only a viewable, managed window of the asked-for process counts,
// wherever a window manager would have put it, and windows that vanish while
// it looks (as a previous test's program's do) neither stop nor fool it.

#include "tools/program_window.h"

#include <QtTest>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr std::uint32_t OwnPid = 4242;
constexpr std::uint32_t OtherPid = 4343;

// A connection of the test's own that makes windows as a client would.
class Client {
public:
    Client()
        : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Client() { xcb_disconnect(m_connection); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return xcb_connection_has_error(m_connection) == 0; }

    xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }

    // A window under `parent` naming process `pid` (none if 0).
    xcb_window_t window(xcb_window_t parent, std::uint32_t pid, bool overrideRedirect = false) {
        const xcb_window_t id = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {overrideRedirect ? 1U : 0U};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, id, parent, 10, 10, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, values);
        if (pid != 0) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        return id;
    }
    void map(xcb_window_t window) { xcb_map_window(m_connection, window); }
    // To the bottom of its siblings, where a look at them comes first.
    void lower(xcb_window_t window) {
        const std::uint32_t below[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, below);
    }
    void destroy(xcb_window_t window) { xcb_destroy_window(m_connection, window); }
    // Returns once the server has done all that was asked.
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return found;
    }

    xcb_connection_t* m_connection;
};

} // namespace

class TestProgramWindow : public QObject {
    Q_OBJECT

private slots:
    void onlyAViewableManagedWindowOfThePidCounts_data();
    void onlyAViewableManagedWindowOfThePidCounts();
    void windowsVanishingMeanwhileNeitherStopNorFoolIt();
};

void TestProgramWindow::onlyAViewableManagedWindowOfThePidCounts_data() {
    QTest::addColumn<std::uint32_t>("pid");
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<bool>("overrideRedirect");
    QTest::addColumn<int>("frames"); // windows around it, as a window manager's
    QTest::addColumn<bool>("frameMapped");
    QTest::addColumn<bool>("found");
    QTest::newRow("mapped") << OwnPid << true << false << 0 << true << true;
    QTest::newRow("not yet mapped") << OwnPid << false << false << 0 << true << false;
    QTest::newRow("another process's") << OtherPid << true << false << 0 << true << false;
    QTest::newRow("naming no process") << 0U << true << false << 0 << true << false;
    QTest::newRow("a menu (override-redirect)") << OwnPid << true << true << 0 << true << false;
    QTest::newRow("in a window manager's frame") << OwnPid << true << false << 1 << true << true;
    QTest::newRow("two frames deep") << OwnPid << true << false << 2 << true << true;
    QTest::newRow("in a frame not mapped") << OwnPid << true << false << 1 << false << false;
}

void TestProgramWindow::onlyAViewableManagedWindowOfThePidCounts() {
    QFETCH(std::uint32_t, pid);
    QFETCH(bool, mapped);
    QFETCH(bool, overrideRedirect);
    QFETCH(int, frames);
    QFETCH(bool, frameMapped);
    QFETCH(bool, found);
    Client client;
    QVERIFY(client.connected());
    xcb_window_t parent = client.root();
    xcb_window_t outermost = XCB_NONE;
    for (int i = 0; i < frames; ++i) {
        const xcb_window_t frame = client.window(parent, 0);
        if (i > 0 || frameMapped)
            client.map(frame);
        if (outermost == XCB_NONE)
            outermost = frame;
        parent = frame;
    }
    const xcb_window_t window = client.window(parent, pid, overrideRedirect);
    if (mapped)
        client.map(window);
    client.sync();

    const auto seen = tools::viewableWindowOf(OwnPid);
    QCOMPARE(seen.has_value(), found);
    if (found)
        QCOMPARE(*seen, window);
    if (outermost != XCB_NONE)
        client.destroy(outermost);
    client.destroy(window);
    client.sync();
}

void TestProgramWindow::windowsVanishingMeanwhileNeitherStopNorFoolIt() {
    Client client;
    QVERIFY(client.connected());
    const xcb_window_t window = client.window(client.root(), OwnPid);
    client.map(window);
    client.sync();
    // Another client makes and destroys windows of another pid (mapped,
    // like a previous program's) as fast as it can while the look goes on,
    // below the one looked for, so the look meets them first.
    std::atomic<bool> done = false;
    std::thread churn([&done] {
        Client other;
        while (!done) {
            xcb_window_t ids[20];
            for (xcb_window_t& id : ids) {
                id = other.window(other.root(), OtherPid);
                other.lower(id);
                other.map(id);
            }
            other.sync();
            for (const xcb_window_t id : ids)
                other.destroy(id);
            other.sync();
        }
    });
    int right = 0;
    for (int look = 0; look < 200; ++look)
        right += tools::viewableWindowOf(OwnPid) == window ? 1 : 0;
    done = true;
    churn.join();
    QCOMPARE(right, 200);
}

QTEST_APPLESS_MAIN(TestProgramWindow)
#include "test_program_window.moc"
