/*
 * Starts the program as a child process, finds its window by process id, closes it and turns
 * whatever went wrong into text for a test to show. The caller owns the QProcess and passes the
 * same one to each call; a window travels between calls as its id in decimal text. Failure paths
 * describe the process first and kill it afterwards, so the text tells the state the test met. The
 * last functions take click positions from the window layout.
 */
#include "tests/app/program_under_test.h"

#include "tools/close_window.h"
#include "tools/program_window.h"
#include "ui/window_layout.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QProcessEnvironment>

namespace e2e {

namespace {

// How the program ended, or that it still runs, with what it has said.
QString fate(QProcess& process) {
    QString text;
    if (process.state() != QProcess::NotRunning)
        text = QStringLiteral("the program is still running");
    else if (process.exitStatus() == QProcess::CrashExit)
        text = QStringLiteral("the program was ended by signal %1").arg(process.exitCode());
    else
        text = QStringLiteral("the program exited with code %1").arg(process.exitCode());
    // Reading drains the buffer, so a second call on the same process reports only output that
    // came since.
    const QByteArray output = process.readAll();
    if (output.isEmpty())
        return text + QStringLiteral(", saying nothing");
    return text + QStringLiteral("; it said:\n") + QString::fromLocal8Bit(output);
}

void stop(QProcess& process) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

} // namespace

// Gives standard output alone. After 30 seconds the command is killed, its partial output is
// dropped and the word "timeout" is returned instead; a command that cannot start ends the same
// way, as waitForFinished is false then too.
QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return "timeout";
    }
    return process.readAllStandardOutput();
}

QString xdotool(const QStringList& arguments) {
    return QString::fromUtf8(run(QStringLiteral("xdotool"), arguments)).trimmed();
}

QString startProgram(QProcess& process, QString* seen) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Cyrillic window titles need a UTF-8 locale to reach the X server intact.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // Merged, so that the readAll in fate also picks up what the program writes to standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(FIVECHARTS_EXECUTABLE), {});
    if (!process.waitForStarted()) {
        if (seen != nullptr)
            *seen = QStringLiteral("the program did not start: ") + process.errorString();
        return {};
    }
    const qint64 pid = process.processId();
    // One limit for the whole search, not for each 50 ms wait.
    const QDeadlineTimer deadline(60000);
    for (;;) {
        if (const auto window = tools::viewableWindowOf(pid))
            return QString::number(*window);
        // Waits a moment, and sees the program end if it does.
        if (process.waitForFinished(50) || process.state() == QProcess::NotRunning ||
            deadline.hasExpired())
            break;
    }
    // Must come before stop, or fate would report the kill. A program that ends with 58000 ms left
    // is reported after 2000 ms.
    if (seen != nullptr) {
        *seen = QStringLiteral("no viewable window of pid %1 after %2 ms; on the display:\n%3%4")
                    .arg(pid)
                    .arg(60000 - deadline.remainingTime())
                    .arg(QString::fromStdString(tools::describeWindows()), fate(process));
    }
    stop(process);
    return {};
}

QStringList visibleWindows(const QProcess& process) {
    QStringList windows;
    for (const std::uint32_t window : tools::viewableWindowsOf(process.processId()))
        windows.append(QString::number(window));
    return windows;
}

// An empty result means a normal exit with code 0; anything else is the reason.
QString closeProgram(QProcess& process, const QString& window) {
    if (process.state() == QProcess::NotRunning)
        return QStringLiteral("before its window was closed, ") + fate(process);
    if (!tools::requestClose(window.toUInt())) {
        const QString text = QStringLiteral("no window %1 to close; ").arg(window) + fate(process);
        stop(process);
        return text;
    }
    // The result is not needed: the state checked next tells a timeout from an exit.
    process.waitForFinished(60000);
    if (process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0) {
        return {};
    }
    const QString text = QStringLiteral("after its window was asked to close, ") + fate(process) +
                         QStringLiteral("\non the display:\n") +
                         QString::fromStdString(tools::describeWindows());
    stop(process);
    return text;
}

void report(const QString& text) {
    qWarning().noquote() << text;
}

QRect clientArea() {
    return ui::WindowLayout().window;
}

QPoint buttonCentre() {
    return ui::WindowLayout().button.center();
}

QPoint fieldPoint(int field) {
    const QRect place = ui::WindowLayout().fields.at(static_cast<std::size_t>(field));
    // A field 20 high gives a point 30 right of its left edge and 10 below its top.
    return place.topLeft() + QPoint(30, place.height() / 2);
}

} // namespace e2e
