// bench_long_text: what a long text in a field costs the window. The real
// window is shown and active, its first field focused (so its cursor
// blinks), and a text of N MiB of digits is pasted into it with Ctrl+V, from
// this program's own clipboard or, with --foreign, from another program
// (xclip) over X. Printed, for each size given (default 1 and 10):
//   - the paste: how long until the window answers again (the key handled,
//     the events it caused processed and the window painted); from xclip,
//     until the text has come and landed, and the longest stall of the
//     event loop meanwhile;
//   - idle, for five seconds after it: the CPU time used, as a share of one
//     core (and the same before the paste, with the field's short text);
//     then, for five seconds more, the longest stall of the event loop (how
//     late a 10 ms timer came, at worst);
//   - the resident memory it grew by (VmRSS after the idle time, and the
//     peak, VmHWM), also as a multiple of the text's size;
//   - how long a key takes, typed at the text's end or taken back with
//     Backspace;
//   - what the field reads (a megabyte of digits is no number: 1).
// Each size runs in a window of its own, one after the other. Needs a display.

#include "bench/resident_memory.h"
#include "tests/support/foreign_owner.h"
#include "ui/main_window.h"
#include "ui/number_field.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

namespace {

constexpr int IdleMs = 5000;
constexpr int HeartbeatMs = 10;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

QByteArray digits(qsizetype size) {
    QByteArray text(size, '0');
    for (qsizetype i = 0; i < size; ++i)
        text[i] = static_cast<char>('1' + i % 9);
    return text;
}

// The CPU time the event loop uses over IdleMs, as a share of one core.
double idleCpuShare() {
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(IdleMs);
    return (cpuSeconds() - cpuBefore) / (static_cast<double>(wall.elapsed()) / 1000.0);
}

// How late, at worst, a timer due every HeartbeatMs comes until `done`
// (checked at each beat and each change of `field`'s text), or over `ms` at
// most, in an event loop as the program's own runs.
qint64 longestStallMs(const std::function<bool()>& done, int ms,
                      const ui::NumberField* field = nullptr) {
    QEventLoop loop;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(HeartbeatMs);
    QElapsedTimer sinceBeat;
    qint64 longestGap = 0;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceBeat.restart());
        if (done())
            loop.quit();
    });
    if (field != nullptr) {
        QObject::connect(field, &QPlainTextEdit::textChanged, &loop, [&] {
            if (done())
                loop.quit();
        });
    }
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    sinceBeat.start();
    heartbeat.start();
    if (!done())
        loop.exec();
    heartbeat.stop();
    longestGap = std::max(longestGap, sinceBeat.elapsed());
    return std::max<qint64>(0, longestGap - HeartbeatMs);
}

bool measure(qsizetype mebibytes, bool foreign) {
    const qsizetype size = mebibytes << 20;
    const QByteArray text = digits(size);

    ui::MainWindow window;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    ui::NumberField* field = window.fields()[0];
    field->setFocus();
    QTest::qWait(200);

    std::optional<ForeignOwner> owner;
    if (foreign) {
        owner.emplace(QClipboard::Clipboard, QString::fromLatin1(text));
        if (!owner->owns())
            return false;
    } else {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
    }
    // The window idle with its short text, for comparison.
    const double shortCpu = idleCpuShare();
    const long residentBefore = bench::residentKb();

    QElapsedTimer paste;
    paste.start();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // Another program's text comes over X while the window carries on: the
    // paste is done once it has landed.
    const qint64 transferStall =
        foreign ? longestStallMs([&] { return field->text().size() == size; }, 60000, field) : 0;
    QCoreApplication::processEvents();
    window.repaint();
    const qint64 answerMs = paste.elapsed();

    const double cpu = idleCpuShare();
    const qint64 stall = longestStallMs([] { return false; }, IdleMs);
    const long residentAfter = bench::residentKb();
    const long peak = bench::peakResidentKb();

    // Typing at the end of the text, and taking it back with Backspace.
    constexpr int Keys = 10;
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    QElapsedTimer typing;
    typing.start();
    for (int i = 0; i < Keys; ++i) {
        QTest::keyClick(field, Qt::Key_5);
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    QCoreApplication::processEvents();
    const double keyMs = static_cast<double>(typing.elapsed()) / (2 * Keys);
    const double sizeKb = static_cast<double>(size) / 1024.0;
    const auto growth = static_cast<double>(residentAfter - residentBefore);
    const auto peakGrowth = static_cast<double>(peak - residentBefore);

    if (foreign)
        std::printf("%3lld MiB from xclip: longest stall while it came %lld ms\n",
                    static_cast<long long>(mebibytes), static_cast<long long>(transferStall));
    std::printf("%3lld MiB%s: paste answered in %lld ms; idle CPU %.2f %% of a core (%.2f %% "
                "with a short text), longest stall %lld ms; resident +%.0f MB (%.1fx the text), "
                "peak +%.0f MB (%.1fx); a key typed or taken back %.0f ms; %lld characters, "
                "reads %d\n",
                static_cast<long long>(mebibytes), foreign ? " from xclip" : "",
                static_cast<long long>(answerMs), 100.0 * cpu, 100.0 * shortCpu,
                static_cast<long long>(stall), growth / 1024.0, growth / sizeKb,
                peakGrowth / 1024.0, peakGrowth / sizeKb, keyMs,
                static_cast<long long>(field->text().size()), field->value());
    std::fflush(stdout);
    owner.reset();
    return field->text().size() == size;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool foreign = arguments.removeAll(QStringLiteral("--foreign")) > 0;
    QList<qsizetype> sizes;
    for (const QString& argument : arguments)
        sizes.append(argument.toLongLong());
    if (sizes.isEmpty())
        sizes = {1, 10};
    for (const qsizetype mebibytes : sizes) {
        if (mebibytes <= 0 || !measure(mebibytes, foreign)) {
            std::fprintf(stderr, "bench_long_text: the paste of %lld MiB failed\n",
                         static_cast<long long>(mebibytes));
            return 1;
        }
    }
    return 0;
}
