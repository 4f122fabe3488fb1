// bench_long_text: what a long text in a field costs the window. The real
// window is shown and active, its first field focused (so its cursor
// blinks), and a text of digits is pasted into it with Ctrl+V, from this
// program's own clipboard or, with --foreign, from another program (xclip)
// over X. Printed, for each size given (in MiB, or KiB with a "k"; by
// default 1k, 1, 10 and 50):
//   - the paste: how long until it has landed and the window answers again
//     (the key handled, the text come, from xclip, and gone in, the events
//     it caused processed and the window painted), and the longest stall of
//     the event loop meanwhile (a long paste goes in over many turns);
//   - idle, for five seconds after it: the CPU time used, as a share of one
//     core (and the same before the paste, with the field's short text);
//     then, for five seconds more, the longest stall of the event loop (how
//     late a 10 ms timer came, at worst);
//   - the resident memory it grew by (VmRSS after the idle time, and the
//     peak, VmHWM), also in bytes a character of the text; from xclip, from
//     10 MiB on, more than 3 bytes a character fails it;
//   - at the text's start, middle and end: a typed key, Backspace, Delete,
//     Ctrl+Z, Ctrl+Shift+Z, End, Home, Page Down, Page Up, Ctrl+End,
//     Ctrl+Home and a click, each from its arrival to the repaint, median
//     and worst of 21 (--samples N);
//   - from the start Shift+End and Ctrl+A (each offered as the primary
//     selection) and Ctrl+C, median and worst of 5; Ctrl+A then Ctrl+C,
//     and how long the clipboard's text then takes to read here (it is made
//     only when asked for);
//   - what the field reads (a long text of digits is no number: 1).
// --kind NAME picks the text: digits (by default; with --lines N, a line
// break after every N - 1 of them), cjk (漢字かな), arabic (words), hebrew
// (Latin words with a Hebrew one every 100 characters), devanagari, emoji
// (with ZWJ sequences), marks (one letter and combining acutes, one
// cluster), lines (of one digit), grid (lines of 1,000 digits) or tabs.
// --bare measures a bare QPlainTextEdit holding the same text after it.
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
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>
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

// The kinds of text measured (--kind), each `size` UTF-16 units long: the
// scripts, clusters and line shapes whose layout costs differ most.
const char* const kKinds[] = {"digits", "cjk",   "arabic", "hebrew", "devanagari",
                              "emoji",  "marks", "lines",  "grid",   "tabs"};

QString textOfKind(const QString& kind, qsizetype size, qsizetype line) {
    const auto repeated = [size](const QString& piece) {
        return piece.repeated(size / piece.size() + 1).left(size);
    };
    if (kind == u"cjk")
        return repeated(QStringLiteral("漢字かな"));
    if (kind == u"arabic")
        return repeated(QStringLiteral("مرحبا بالعالم "));
    if (kind == u"hebrew") // Latin words with a Hebrew one every 100 characters
        return repeated(QStringLiteral("lorem ipsum dolor sit amet ").repeated(4).left(94) +
                        QStringLiteral(" שלום "));
    if (kind == u"devanagari")
        return repeated(QStringLiteral("नमस्ते दुनिया "));
    if (kind == u"emoji")
        return repeated(QStringLiteral("👩‍👩‍👧‍👦 👍🏽 🏳️‍🌈 "));
    if (kind == u"marks") // one letter and a single cluster of combining acutes
        return u'a' + QString(size - 1, QChar(0x0301));
    if (kind == u"lines") // lines of one digit
        return repeated(QStringLiteral("1\n"));
    if (kind == u"grid") // lines of 1,000 characters
        return QString::fromLatin1(digits(size, 1001));
    if (kind == u"tabs")
        return repeated(QStringLiteral("12\t345\t6\t"));
    return QString::fromLatin1(digits(size, line));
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

// A place between two characters half-way along `text` (or the cluster's
// start, in a text of one).
qsizetype middleOf(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(text.size() / 2);
    if (finder.isAtBoundary())
        return finder.position();
    const qsizetype before = finder.toPreviousBoundary();
    return before < 0 ? 0 : before;
}

// What the keys and clicks go to: the field, or a bare QPlainTextEdit
// holding the same text, for comparison.
struct Target {
    QWidget* keys;                         // takes the keys
    QWidget* area;                         // takes the clicks
    std::function<void(qsizetype)> moveTo; // puts the cursor at a place, selecting nothing
    std::function<qsizetype()> length;
};

int samplesPerOp = 21;

// How long one key takes from its arrival to the target's repaint.
double keyMs(const Target& target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(target.keys, key, modifiers);
    target.area->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double clickMs(const Target& target) {
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(target.area, Qt::LeftButton, {},
                      QPoint(target.area->width() / 3, target.area->height() / 2));
    target.area->repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Each key, samplesPerOp times at `position`; the text is the same
// afterwards. Printed as median/worst.
void measureKeys(const Target& target, qsizetype position, const char* where) {
    std::vector<double> typed, backspace, del, undo, redo, end, home, pageDown, pageUp, ctrlEnd,
        ctrlHome, click;
    for (int i = 0; i < samplesPerOp; ++i) {
        // The moves first: the text is as it was pasted.
        target.moveTo(position);
        end.push_back(keyMs(target, Qt::Key_End));
        home.push_back(keyMs(target, Qt::Key_Home));
        pageDown.push_back(keyMs(target, Qt::Key_PageDown));
        pageUp.push_back(keyMs(target, Qt::Key_PageUp));
        target.moveTo(position);
        ctrlEnd.push_back(keyMs(target, Qt::Key_End, Qt::ControlModifier));
        target.moveTo(position);
        ctrlHome.push_back(keyMs(target, Qt::Key_Home, Qt::ControlModifier));
        target.moveTo(position);
        click.push_back(clickMs(target));
    }
    for (int i = 0; i < samplesPerOp; ++i) {
        target.moveTo(position);
        typed.push_back(keyMs(target, Qt::Key_5));
        backspace.push_back(keyMs(target, Qt::Key_Backspace));
        target.moveTo(position);
        QTest::keyClick(target.keys, Qt::Key_5);
        target.moveTo(position); // not Left, which goes the other way in right-to-left text
        del.push_back(keyMs(target, Qt::Key_Delete));
        QTest::keyClick(target.keys, Qt::Key_5); // a step of its own, after the Delete
        undo.push_back(keyMs(target, Qt::Key_Z, Qt::ControlModifier));
        redo.push_back(keyMs(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
        QTest::keyClick(target.keys, Qt::Key_Backspace);
    }
    const auto show = [](const char* name, std::vector<double> samples) {
        std::sort(samples.begin(), samples.end());
        std::printf(" %s %.1f/%.1f", name, samples[samples.size() / 2], samples.back());
    };
    std::printf("  at the %s (ms, median/worst):", where);
    show("key", typed);
    show("Backspace", backspace);
    show("Delete", del);
    show("Ctrl+Z", undo);
    show("Ctrl+Shift+Z", redo);
    show("End", end);
    show("Home", home);
    show("PgDown", pageDown);
    show("PgUp", pageUp);
    show("Ctrl+End", ctrlEnd);
    show("Ctrl+Home", ctrlHome);
    show("click", click);
    std::printf("\n");
    std::fflush(stdout);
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

bool measure(const QString& text, const QString& kind, bool foreign) {
    const qsizetype size = text.size();

    ui::MainWindow window;
    ui::NumberField* field = showWithFirstFieldFocused(window);
    if (field == nullptr)
        return false;
    QTest::qWait(200);

    // Before the text is on offer: this program's own clipboard holds a copy.
    const long residentBefore = bench::residentKb();
    std::optional<ForeignOwner> owner;
    if (foreign) {
        owner.emplace(QClipboard::Clipboard, text);
        if (!owner->owns())
            return false;
    } else {
        QGuiApplication::clipboard()->setText(text);
    }
    // The window idle with its short text, for comparison.
    const double shortCpu = idleCpuShare();

    QElapsedTimer paste;
    paste.start();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QElapsedTimer key;
    key.start();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    const qint64 pasteKeyMs = key.elapsed(); // the Ctrl+V's own handling stalls the loop too
    // Another program's text comes over X, and a long text goes in over
    // several turns, while the window carries on: the paste is done once it
    // has landed.
    const qint64 transferStall = std::max(
        pasteKeyMs, longestStallMs([&] { return field->textLength() == size; }, 60000, field));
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

    std::printf("%s%s: longest stall while it came and went in %lld ms\n",
                qPrintable(sizeName(size)), foreign ? " from xclip" : "",
                static_cast<long long>(transferStall));
    std::printf("%s of %s%s: paste answered in %lld ms; idle CPU %.2f %% of a core (%.2f %% with a "
                "short text), longest stall %lld ms; resident +%.1f MB (%.2f bytes a "
                "character), peak +%.1f MB (%.2f); %lld characters, reads %d\n",
                qPrintable(sizeName(size)), qPrintable(kind), foreign ? " from xclip" : "",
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

    const Target target{field, field->textArea(), [field](qsizetype at) { field->select(at, at); },
                        [field] {
                            return field->textLength();
                        }};
    measureKeys(target, 0, "start");
    measureKeys(target, middleOf(text), "middle");
    measureKeys(target, size, "end");

    // Selections made with the keys, each offered as the primary selection,
    // then the copy: each from its arrival to the repaint, median/worst.
    std::vector<double> selectAll, shiftEnd, copyKey;
    for (int i = 0; i < 5; ++i) {
        target.moveTo(0);
        shiftEnd.push_back(keyMs(target, Qt::Key_End, Qt::ShiftModifier));
        target.moveTo(0);
        selectAll.push_back(keyMs(target, Qt::Key_A, Qt::ControlModifier));
        copyKey.push_back(keyMs(target, Qt::Key_C, Qt::ControlModifier));
    }
    for (std::vector<double>* samples : {&selectAll, &shiftEnd, &copyKey})
        std::sort(samples->begin(), samples->end());
    std::printf("  Shift+End from the start %.1f/%.1f ms, Ctrl+A %.1f/%.1f ms, Ctrl+C %.1f/%.1f ms "
                "(median/worst of 5)\n",
                shiftEnd[2], shiftEnd.back(), selectAll[2], selectAll.back(), copyKey[2],
                copyKey.back());

    // Select all and copy, until the window answers.
    QElapsedTimer copy;
    copy.start();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    field->repaint();
    const qint64 copyMs = copy.elapsed();
    // The text is made when asked for: here, as a paste asks.
    QElapsedTimer read;
    read.start();
    const bool copied = QGuiApplication::clipboard()->text().size() == size;
    const qint64 readMs = read.elapsed();
    std::printf("  Ctrl+A then Ctrl+C: %lld ms%s; the clipboard's text read here %lld ms\n",
                static_cast<long long>(copyMs),
                copied ? "" : " (the clipboard does not hold the text)",
                static_cast<long long>(readMs));
    // The copy pasted into the next field, which reads it from the offer a
    // slice at a time: until it has landed, the longest stall.
    ui::NumberField* next = window.fields()[1];
    next->setFocus();
    QTest::keyClick(next, Qt::Key_A, Qt::ControlModifier);
    QElapsedTimer again;
    again.start();
    QTest::keyClick(next, Qt::Key_V, Qt::ControlModifier);
    const qint64 againKeyMs = again.elapsed();
    const qint64 againStall = std::max(
        againKeyMs, longestStallMs([&] { return next->textLength() == size; }, 60000, next));
    std::printf("  the copy pasted into the next field: landed after %lld ms, longest stall %lld ms\n",
                static_cast<long long>(again.elapsed()), static_cast<long long>(againStall));
    std::fflush(stdout);
    owner.reset();
    return field->textLength() == size && copied && next->textLength() == size;
}

// The same text pasted into a bare QPlainTextEdit set up as the field's box
// (its font, no wrap), and the same keys and clicks.
bool measureBare(const QString& text, const QString& kind) {
    ui::MainWindow window; // for the font the window gives its fields
    QPlainTextEdit box;
    box.setFont(window.fields()[0]->font());
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.resize(window.fields()[0]->size());
    box.show();
    box.activateWindow();
    if (!QTest::qWaitForWindowActive(&box))
        return false;
    QTest::qWait(200);
    QGuiApplication::clipboard()->setText(text);
    const long residentBefore = bench::residentKb();
    QElapsedTimer paste;
    paste.start();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    box.repaint();
    const qint64 answerMs = paste.elapsed();
    QGuiApplication::clipboard()->clear();
    const qint64 stall = longestStallMs([] { return false; }, IdleMs);
    const auto growth = static_cast<double>(bench::residentKb() - residentBefore) * 1024.0;
    std::printf("%s of %s, a bare QPlainTextEdit: paste answered in %lld ms; idle longest stall "
                "%lld ms; resident +%.1f MB (%.2f bytes a character)\n",
                qPrintable(sizeName(text.size())), qPrintable(kind),
                static_cast<long long>(answerMs), static_cast<long long>(stall), growth / 1e6,
                growth / static_cast<double>(text.size()));
    const Target target{&box, box.viewport(),
                        [&box](qsizetype at) {
                            QTextCursor cursor = box.textCursor();
                            cursor.setPosition(static_cast<int>(at));
                            box.setTextCursor(cursor);
                        },
                        [&box] {
                            return qsizetype{box.document()->characterCount() - 1};
                        }};
    measureKeys(target, 0, "start");
    measureKeys(target, middleOf(text), "middle");
    measureKeys(target, text.size(), "end");
    return target.length() == text.size();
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
    // --kind NAME: the kind of text (digits by default); --bare: a bare
    // QPlainTextEdit holding it too; --samples N: of each key (21).
    QString kind = QStringLiteral("digits");
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--kind")); at >= 0) {
        kind = at + 1 < arguments.size() ? arguments[at + 1] : QString();
        arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    }
    if (std::none_of(std::begin(kKinds), std::end(kKinds),
                     [&kind](const char* known) { return kind == QLatin1String(known); })) {
        std::fprintf(stderr, "bench_long_text: no kind of text named \"%s\"\n", qPrintable(kind));
        return 1;
    }
    const bool bare = arguments.removeAll(QStringLiteral("--bare")) > 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--samples")); at >= 0) {
        samplesPerOp = at + 1 < arguments.size() ? std::max(1, arguments[at + 1].toInt()) : 21;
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
        const QString text = size > 0 ? textOfKind(kind, size, line) : QString();
        if (size <= 0 || !measure(text, kind, foreign) || (bare && !measureBare(text, kind))) {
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
