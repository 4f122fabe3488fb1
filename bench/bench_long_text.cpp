// bench_long_text: what a long text in a field costs the window. The real
// window is shown and active, its first field focused (so its cursor
// blinks), and a text of digits is pasted into it with Ctrl+V, from this
// program's own clipboard or, with --foreign, from another program (xclip)
// over X. Printed, for each size given (in MiB, or KiB with a "k"; by
// default 1k, 1, 10 and 50):
//   - the paste: how long until the window answers again (the key handled,
//     the events it caused processed and the window painted); from xclip,
//     until the text has come and landed, and the longest stall of the
//     event loop meanwhile;
//   - idle, for five seconds after it: the CPU time used, as a share of one
//     core (and the same before the paste, with the field's short text);
//     then, for five seconds more, the longest stall of the event loop (how
//     late a 10 ms timer came, at worst);
//   - the resident memory it grew by (VmRSS after the idle time, and the
//     peak, VmHWM), also in bytes a character of the text; from xclip, from
//     10 MiB on, more than 3 bytes a character fails it;
//   - at the text's start, middle and end: a typed key, Backspace, Delete,
//     Ctrl+Z and Ctrl+Shift+Z, each from the key's arrival to the field's
//     repaint, median and 95th percentile of 21;
//   - Ctrl+A then Ctrl+C, until the clipboard holds the whole text;
//   - what the field reads (a long text of digits is no number: 1).
// With --lines N the text has a line break after every N - 1 digits, and
// End, Home, Page Down and Page Up are timed too (also without).
// Each size runs in a window of its own, one after the other. With
// --undo-memory, 1,000 rounds of a 1 MiB paste and Ctrl+Z follow, and how
// far the resident memory grew over them. Needs a display.

#include "bench/resident_memory.h"
#include "tests/support/foreign_owner.h"
#include "ui/field/number_field.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int IdleMs = 5000;
constexpr int HeartbeatMs = 10;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Digits, with a line break after every `line` - 1 of them (none for 0).
QByteArray digits(qsizetype size, qsizetype line = 0) {
    QByteArray text(size, '0');
    for (qsizetype i = 0; i < size; ++i)
        text[i] = line > 0 && i % line == line - 1 ? '\n' : static_cast<char>('1' + i % 9);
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
        QObject::connect(field, &ui::NumberField::textChanged, &loop, [&] {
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

// The median and the 95th percentile of `samples`, in milliseconds.
struct Spread {
    double median;
    double p95;
};

Spread spreadOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double share) {
        const auto index =
            static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1));
        return samples[index];
    };
    return {at(0.5), at(0.95)};
}

// How long one key takes from its arrival to the field's repaint.
double keyMs(ui::NumberField* field, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(field, key, modifiers);
    field->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Each editing key, SamplesPerKey times at `position`; the text is the same
// afterwards.
void measureKeys(ui::NumberField* field, qsizetype position, const char* where) {
    constexpr int SamplesPerKey = 21;
    std::vector<double> typed, backspace, del, undo, redo, end, home, pageDown, pageUp;
    for (int i = 0; i < SamplesPerKey; ++i) {
        // The moves first: the text is as it was pasted.
        field->select(position, position);
        end.push_back(keyMs(field, Qt::Key_End));
        home.push_back(keyMs(field, Qt::Key_Home));
        pageDown.push_back(keyMs(field, Qt::Key_PageDown));
        pageUp.push_back(keyMs(field, Qt::Key_PageUp));
    }
    for (int i = 0; i < SamplesPerKey; ++i) {
        field->select(position, position);
        typed.push_back(keyMs(field, Qt::Key_5));
        backspace.push_back(keyMs(field, Qt::Key_Backspace));
        field->select(position, position);
        QTest::keyClick(field, Qt::Key_5);
        QTest::keyClick(field, Qt::Key_Left);
        del.push_back(keyMs(field, Qt::Key_Delete));
        QTest::keyClick(field, Qt::Key_5); // a step of its own, after the Delete
        undo.push_back(keyMs(field, Qt::Key_Z, Qt::ControlModifier));
        redo.push_back(keyMs(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    const auto show = [](const char* name, const std::vector<double>& samples) {
        const Spread spread = spreadOf(samples);
        std::printf(" %s %.2f/%.2f", name, spread.median, spread.p95);
    };
    std::printf("  at the %s (ms, median/95th percentile):", where);
    show("key", typed);
    show("Backspace", backspace);
    show("Delete", del);
    show("Ctrl+Z", undo);
    show("Ctrl+Shift+Z", redo);
    show("End", end);
    show("Home", home);
    show("PgDown", pageDown);
    show("PgUp", pageUp);
    std::printf("\n");
}

QString sizeName(qsizetype size) {
    return size >= (1 << 20) ? QStringLiteral("%1 MiB").arg(size >> 20)
                             : QStringLiteral("%1 KiB").arg(size >> 10);
}

// Shows the window, active, and gives its first field the focus, so its
// cursor blinks as a user's would; null when the window never became active.
ui::NumberField* showWithFirstFieldFocused(ui::MainWindow& window) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return nullptr;
    ui::NumberField* field = window.fields()[0];
    field->setFocus();
    return field;
}

bool measure(qsizetype size, qsizetype line, bool foreign) {
    const QByteArray text = digits(size, line);

    ui::MainWindow window;
    ui::NumberField* field = showWithFirstFieldFocused(window);
    if (field == nullptr)
        return false;
    QTest::qWait(200);

    // Before the text is on offer: this program's own clipboard holds a copy.
    const long residentBefore = bench::residentKb();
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

    QElapsedTimer paste;
    paste.start();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // Another program's text comes over X while the window carries on: the
    // paste is done once it has landed.
    const qint64 transferStall =
        foreign ? longestStallMs([&] { return field->textLength() == size; }, 60000, field) : 0;
    QCoreApplication::processEvents();
    window.repaint();
    const qint64 answerMs = paste.elapsed();
    if (!foreign)
        QGuiApplication::clipboard()->clear(); // what the field holds is what is measured

    const double cpu = idleCpuShare();
    const qint64 stall = longestStallMs([] { return false; }, IdleMs);
    const long residentAfter = bench::residentKb();
    const long peak = bench::peakResidentKb();
    const auto growth = static_cast<double>(residentAfter - residentBefore) * 1024.0;
    const auto peakGrowth = static_cast<double>(peak - residentBefore) * 1024.0;
    const auto characters = static_cast<double>(size);
    // What a paste from another program leaves resident is the field's text
    // (2.25 bytes a character), not the buffers it came through, which go
    // back to the system (ui/field/field_paste.cpp): at most 3 bytes a
    // character from 10 MiB on, where the heap's own rounding is small.
    const bool overLimit = foreign && size >= (qsizetype{10} << 20) && growth > 3.0 * characters;

    if (foreign)
        std::printf("%s from xclip: longest stall while it came %lld ms\n",
                    qPrintable(sizeName(size)), static_cast<long long>(transferStall));
    if (line > 0)
        std::printf("In lines of %lld characters:\n", static_cast<long long>(line));
    std::printf("%s%s: paste answered in %lld ms; idle CPU %.2f %% of a core (%.2f %% with a "
                "short text), longest stall %lld ms; resident +%.1f MB (%.2f bytes a "
                "character), peak +%.1f MB (%.2f); %lld characters, reads %d\n",
                qPrintable(sizeName(size)), foreign ? " from xclip" : "",
                static_cast<long long>(answerMs), 100.0 * cpu, 100.0 * shortCpu,
                static_cast<long long>(stall), growth / 1e6, growth / characters, peakGrowth / 1e6,
                peakGrowth / characters, static_cast<long long>(field->textLength()),
                field->value());

    if (overLimit) {
        std::fprintf(stderr,
                     "bench_long_text: %.2f bytes a character stayed resident after the paste "
                     "from xclip, over the limit of 3\n",
                     growth / characters);
        return false;
    }

    measureKeys(field, 0, "start");
    measureKeys(field, size / 2, "middle");
    measureKeys(field, size, "end");

    // Select all and copy.
    QElapsedTimer copy;
    copy.start();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    field->repaint();
    const qint64 copyMs = copy.elapsed();
    const bool copied = QGuiApplication::clipboard()->text().size() == size;
    std::printf("  Ctrl+A then Ctrl+C: %lld ms%s\n", static_cast<long long>(copyMs),
                copied ? "" : " (the clipboard does not hold the text)");
    std::fflush(stdout);
    owner.reset();
    return field->textLength() == size && copied;
}

// 1,000 rounds of a 1 MiB paste and Ctrl+Z: what the resident memory grows by.
bool measureUndoMemory() {
    ui::MainWindow window;
    ui::NumberField* field = showWithFirstFieldFocused(window);
    if (field == nullptr)
        return false;
    QGuiApplication::clipboard()->setText(QString::fromLatin1(digits(1 << 20)));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier); // the clipboard's own cost, once
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const long before = bench::residentKb();
    long most = before;
    for (int round = 0; round < 1000; ++round) {
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        if (round % 100 == 99) {
            QCoreApplication::processEvents();
            most = std::max(most, bench::residentKb());
        }
    }
    const double grownMiB = static_cast<double>(most - before) / 1024.0;
    std::printf("1,000 rounds of a 1 MiB paste and Ctrl+Z: resident memory grew by at most "
                "%.1f MiB (from %.1f MiB)\n",
                grownMiB, static_cast<double>(before) / 1024.0);
    std::fflush(stdout);
    return field->text() == QStringLiteral("1");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool foreign = arguments.removeAll(QStringLiteral("--foreign")) > 0;
    const bool undoMemory = arguments.removeAll(QStringLiteral("--undo-memory")) > 0;
    // --lines N: the text in lines of N characters, its line break counted.
    qsizetype line = 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--lines")); at >= 0) {
        line = at + 1 < arguments.size() ? arguments[at + 1].toLongLong() : 0;
        arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    }
    // Sizes in MiB, or in KiB with a "k": 1k, 1, 10, 50 by default.
    QList<qsizetype> sizes;
    for (const QString& argument : arguments) {
        if (argument.endsWith(u'k'))
            sizes.append(argument.chopped(1).toLongLong() << 10);
        else
            sizes.append(argument.toLongLong() << 20);
    }
    if (sizes.isEmpty() && !undoMemory)
        sizes = {qsizetype{1} << 10, qsizetype{1} << 20, qsizetype{10} << 20, qsizetype{50} << 20};
    for (const qsizetype size : sizes) {
        if (size <= 0 || !measure(size, line, foreign)) {
            std::fprintf(stderr, "bench_long_text: the paste of %lld characters failed\n",
                         static_cast<long long>(size));
            return 1;
        }
    }
    if (undoMemory && !measureUndoMemory()) {
        std::fprintf(stderr, "bench_long_text: the rounds of paste and undo failed\n");
        return 1;
    }
    return 0;
}
