// The built program as its own process on a real X server, with the
// clipboard and the primary selection owned by other programs (xclip) that
// come and go, and real X input (xdotool): pastes with nothing to paste,
// large transfers whose owner goes away, a paste of a megabyte, Enter's
// characters under Ctrl, and a drag from one field onto another. What a field
// holds is read back by copying it and asking xclip for the clipboard.

#include <QClipboard>
#include <QDeadlineTimer>
#include <QProcess>
#include <QtTest>

#include <X11/XKBlib.h>

#include "tests/app/program_under_test.h"
#include "tests/support/foreign_owner.h"

namespace {

const QPoint clientOrigin = e2e::clientArea().topLeft();
// A point in a field's text, left of its small buttons, on the screen.
QPoint fieldCentre(int field) {
    return clientOrigin + e2e::fieldPoint(field);
}

using e2e::run;
using e2e::xdotool;

QStringList at(QPoint point) {
    return {"mousemove", QString::number(point.x()), QString::number(point.y())};
}

QByteArray digits(qsizetype size, char first = '1') {
    QByteArray text(size, '0');
    for (qsizetype i = 0; i < size; ++i)
        text[i] = static_cast<char>('0' + (first - '0' + i) % 10);
    return text;
}

// Counts the bells rung on the X server, as XKB reports them to any client
// that asks.
class BellCounter {
public:
    BellCounter()
        : m_display(XOpenDisplay(nullptr)) {
        int opcode = 0;
        int error = 0;
        int major = XkbMajorVersion;
        int minor = XkbMinorVersion;
        if (m_display != nullptr &&
            XkbQueryExtension(m_display, &opcode, &m_event, &error, &major, &minor))
            XkbSelectEvents(m_display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
        else
            m_event = -1;
    }
    ~BellCounter() {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }
    BellCounter(const BellCounter&) = delete;
    BellCounter& operator=(const BellCounter&) = delete;

    bool works() const { return m_event >= 0; }
    int rung() {
        XSync(m_display, False);
        int bells = 0;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_event &&
                reinterpret_cast<XkbAnyEvent*>(&event)->xkb_type == XkbBellNotify)
                ++bells;
        }
        return bells;
    }

private:
    Display* m_display;
    int m_event = -1;
};

} // namespace

class TestClipboardEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pasteWithNothingToPasteDoesNothing_data();
    void pasteWithNothingToPasteDoesNothing();
    void largeTransferFromAnOwnerThatGoesAway_data();
    void largeTransferFromAnOwnerThatGoesAway();
    void pasteFromAnotherProgramArrivesWhole_data();
    void pasteFromAnotherProgramArrivesWhole();
    void enterCharactersAreRefusedWithOneBeep_data();
    void enterCharactersAreRefusedWithOneBeep();
    void dragOntoAnotherFieldLeavesItAlone_data();
    void dragOntoAnotherFieldLeavesItAlone();
    void closingTheWindowWhileALongPasteGoesIn_data();
    void closingTheWindowWhileALongPasteGoesIn();

private:
    bool running() {
        QTest::qWait(500); // time for the program to take what it was sent
        return m_program.state() == QProcess::Running;
    }
    // The field's text, selected in the program with Ctrl+A, which offers it
    // as the primary selection, and read from there. The primary selection
    // first holds a marker of the test's own, so the text is known by its
    // taking the marker's place, however long a busy program (a sanitizer
    // build finishing a megabyte's paste) takes to get to it. The clipboard
    // is left alone: its owner may still be serving a paste.
    QByteArray fieldText(int field) {
        const QByteArray marker("\x01not yet selected");
        const ForeignOwner placeholder(QClipboard::Selection, QString::fromLatin1(marker));
        if (!placeholder.owns())
            return "xclip did not take the primary selection";
        xdotool(at(fieldCentre(field)) << "click"
                                       << "1");
        xdotool({"key", "ctrl+a"});
        QByteArray text = marker;
        QDeadlineTimer deadline(30000);
        while (text == marker && !deadline.hasExpired()) {
            QTest::qWait(100);
            text = run(QStringLiteral("xclip"), {"-o", "-selection", "primary"});
        }
        return text;
    }
    void clickField(int field) {
        xdotool(at(fieldCentre(field)) << "click"
                                       << "1");
    }

    QProcess m_program;
    QString m_window;
};

void TestClipboardEndToEnd::init() {
    QString seen;
    m_window = e2e::startProgram(m_program, &seen);
    E2E_VERIFY_EMPTY(seen, "the window did not show");
}

// Every row ends the program as a user does, and it must exit cleanly: after
// a row's pastes and drags, a sanitizer build finds any leak then.
void TestClipboardEndToEnd::cleanup() {
    if (m_window.isEmpty())
        return; // it never showed; init() has said why
    E2E_VERIFY_EMPTY(e2e::closeProgram(m_program, m_window),
                     "the program did not exit with 0 when its window was closed");
}

void TestClipboardEndToEnd::pasteWithNothingToPasteDoesNothing_data() {
    QTest::addColumn<QClipboard::Mode>("selection");
    QTest::addColumn<bool>("ownerLeft"); // owned once, by a program now gone
    QTest::addColumn<QStringList>("paste");
    const QStringList ctrlV{"key", "ctrl+v"};
    const QStringList middle{"click", "2"};
    const QClipboard::Mode clipboard = QClipboard::Clipboard;
    const QClipboard::Mode primary = QClipboard::Selection;
    QTest::newRow("Ctrl+V, nothing ever copied") << clipboard << false << ctrlV;
    QTest::newRow("Ctrl+V, the copying program gone") << clipboard << true << ctrlV;
    QTest::newRow("middle button, nothing ever selected") << primary << false << middle;
    QTest::newRow("middle button, the selecting program gone") << primary << true << middle;
}

void TestClipboardEndToEnd::pasteWithNothingToPasteDoesNothing() {
    QFETCH(QClipboard::Mode, selection);
    QFETCH(bool, ownerLeft);
    QFETCH(QStringList, paste);
    if (ownerLeft) {
        const ForeignOwner gone(selection, QStringLiteral("42"));
        QVERIFY2(gone.owns(), "xclip did not take the selection");
    }
    clickField(0);
    xdotool(paste);
    QVERIFY2(running(), "the program died on the paste");
    QCOMPARE(fieldText(0), QByteArray("1"));
}

void TestClipboardEndToEnd::largeTransferFromAnOwnerThatGoesAway_data() {
    QTest::addColumn<int>("ownerStaysMs");
    // The owner goes away at once, halfway through the transfer, or later.
    for (const int ms : {0, 50, 200, 1000})
        QTest::addRow("owner gone after %d ms", ms) << ms;
}

void TestClipboardEndToEnd::largeTransferFromAnOwnerThatGoesAway() {
    QFETCH(int, ownerStaysMs);
    const QByteArray megabyte = digits(1 << 20);
    clickField(0);
    ForeignOwner first(QClipboard::Clipboard, QString::fromLatin1(megabyte));
    QVERIFY2(first.owns(), "xclip did not take the clipboard");
    xdotool({"key", "ctrl+v"});
    xdotool({"key", "ctrl+a"});
    ForeignOwner second(QClipboard::Clipboard,
                        QLatin1Char('-') + QString(1 << 20, QLatin1Char('9')));
    xdotool({"key", "ctrl+v"});
    QTest::qWait(ownerStaysMs);
    second.goAway();
    first.goAway();
    QVERIFY2(running(), "the program died as the clipboard's owner went away");
    // The field still takes typing, whatever the paste brought.
    xdotool({"key", "ctrl+a", "7"});
    QCOMPARE(fieldText(0), QByteArray("7"));
}

void TestClipboardEndToEnd::pasteFromAnotherProgramArrivesWhole_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("a number") << QByteArray("-42");
    QTest::newRow("letters and spaces, unfiltered") << QByteArray(" 4 2x\t");
    QTest::newRow("a megabyte of digits") << digits(1 << 20);
    QTest::newRow("two lines of half a megabyte") << digits(1 << 19) + '\n' + digits(1 << 19, '5');
}

void TestClipboardEndToEnd::pasteFromAnotherProgramArrivesWhole() {
    QFETCH(QByteArray, text);
    clickField(0);
    // The owner stays until the field is read: the program takes the read's
    // keys once the paste is through, however long that takes.
    const ForeignOwner owner(QClipboard::Clipboard, QString::fromLatin1(text));
    QVERIFY2(owner.owns(), "xclip did not take the clipboard");
    xdotool({"key", "ctrl+a", "ctrl+v"});
    QVERIFY(running());
    QCOMPARE(fieldText(0), text);
}

void TestClipboardEndToEnd::enterCharactersAreRefusedWithOneBeep_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("Enter") << "Return";
    QTest::newRow("Enter on the keypad") << "KP_Enter";
    QTest::newRow("Ctrl+M, a carriage return") << "ctrl+m";
    QTest::newRow("Ctrl+J, a line feed") << "ctrl+j";
}

void TestClipboardEndToEnd::enterCharactersAreRefusedWithOneBeep() {
    QFETCH(QString, key);
    BellCounter bells;
    QVERIFY2(bells.works(), "the X server reports no bells");
    clickField(0);
    xdotool({"key", "End", "5"});
    bells.rung();
    xdotool({"key", key});
    QVERIFY(running());
    // The program answers the read only after it has taken the key, so by
    // then the X server has rung every bell the key asked for.
    const QByteArray text = fieldText(0);
    QCOMPARE(bells.rung(), 1);
    QCOMPARE(text, QByteArray("15"));
}

void TestClipboardEndToEnd::dragOntoAnotherFieldLeavesItAlone_data() {
    QTest::addColumn<QString>("modifier");
    QTest::newRow("a move") << QString();
    QTest::newRow("a copy, with Ctrl") << "ctrl";
}

void TestClipboardEndToEnd::dragOntoAnotherFieldLeavesItAlone() {
    QFETCH(QString, modifier);
    clickField(0);
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", "--", "-2000000000"});
    xdotool({"key", "ctrl+a"});
    // Press in the selected text and move onto the second field at a human
    // pace: twenty steps of 20 ms.
    if (!modifier.isEmpty())
        xdotool({"keydown", modifier});
    const QPoint from = fieldCentre(0) - QPoint(10, 0);
    const QPoint to = fieldCentre(1) - QPoint(10, 0);
    xdotool(at(from) << "mousedown"
                     << "1");
    for (int step = 1; step <= 20; ++step) {
        xdotool(at(from + (to - from) * step / 20));
        QTest::qWait(20);
    }
    xdotool({"mouseup", "1"});
    if (!modifier.isEmpty())
        xdotool({"keyup", modifier});
    QVERIFY(running());

    // The focus never left the first field, so the second holds what it did.
    QCOMPARE(fieldText(1), QByteArray("1"));
    // A press with an out-of-range value in the focused field draws.
    clickField(0);
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", "--", "2000000000"});
    xdotool(at(clientOrigin + e2e::buttonCentre()) << "click"
                                                   << "1");
    QVERIFY(running());
    QCOMPARE(e2e::visibleWindows(m_program), QStringList{m_window}); // no error box
}

void TestClipboardEndToEnd::closingTheWindowWhileALongPasteGoesIn_data() {
    QTest::addColumn<int>("afterMs");
    // While its parts come, while it goes into the field, or after.
    for (const int ms : {0, 150, 400})
        QTest::addRow("closed %d ms after Ctrl+V", ms) << ms;
}

// A paste of 32 MiB goes in over many turns of the event loop; the window
// closed meanwhile gives it up, and the program exits as ever (cleanup()).
void TestClipboardEndToEnd::closingTheWindowWhileALongPasteGoesIn() {
    QFETCH(int, afterMs);
    clickField(0);
    const ForeignOwner owner(QClipboard::Clipboard, QString::fromLatin1(digits(32 << 20)));
    QVERIFY2(owner.owns(), "xclip did not take the clipboard");
    xdotool({"key", "ctrl+v", "5"});
    QTest::qWait(afterMs);
}

QTEST_MAIN(TestClipboardEndToEnd)
#include "test_clipboard_end_to_end.moc"
