#pragma once

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

// What the end-to-end tests share: running the helper programs of real X
// input, and starting and ending the built program as a user's desktop does.
namespace e2e {

// Runs `program` to its end (30 s at most) and gives its standard output, or
// "timeout".
QByteArray run(const QString& program, const QStringList& arguments);

// xdotool with `arguments`; its output trimmed, or "timeout".
QString xdotool(const QStringList& arguments);

// Starts the built program in `process` under a UTF-8 locale, its output and
// errors merged, and waits until its own window (found by its pid) is mapped
// and viewable, 60 s at most: a sanitizer build on a loaded machine takes a
// while. Gives the window's X id; empty if none showed, and then `*seen` (if
// given) says what the display held and how the program fared.
QString startProgram(QProcess& process, QString* seen = nullptr);

// The program's viewable windows that are neither menus nor tooltips (its
// main window, a message box), by X id.
QStringList visibleWindows(const QProcess& process);

// Ends the program as a user does: asks its window to close as a window
// manager's close button does, and waits for the program to exit (60 s at
// most), which is when a sanitizer build checks for leaks. Gives an empty
// string when it exited with code 0; otherwise what happened, with all the
// program said (a sanitizer's report among it). A program still running then
// is killed.
QString closeProgram(QProcess& process, const QString& window);

// The window's client area on the screen, as the window is laid out
// (ui::WindowLayout) on the tests' screen of 96 pixels per inch: at the
// window's own place when no window manager frames it, as under the tests'
// Xvfb.
QRect clientArea();

// Where the tests click, in client coordinates: the button's centre, and a
// point in a field's text (0 to 4), 30 pixels in from its left and clear of
// its small buttons, halfway down.
QPoint buttonCentre();
QPoint fieldPoint(int field);

// Shows `text` in full in the test's output: a failure message of QtTest is
// cut short, and a sanitizer's report is long.
void report(const QString& text);

} // namespace e2e

// Fails the test unless `failure` (what startProgram() saw, what
// closeProgram() gave) is empty, and then shows it in full.
#define E2E_VERIFY_EMPTY(failure, what)                                                            \
    do {                                                                                           \
        const QString e2eFailure = (failure);                                                      \
        if (!e2eFailure.isEmpty())                                                                 \
            e2e::report(e2eFailure);                                                               \
        QVERIFY2(e2eFailure.isEmpty(), what " (what happened is shown above)");                    \
    } while (false)
