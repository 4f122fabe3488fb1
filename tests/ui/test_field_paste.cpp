// Pastes that wait for another program (FieldPaste): where a late text
// lands, that it never lands in a field that has lost the focus, that one
// paste waits at most, that an owner that never answers costs one beep, and
// that the menu enables Paste without asking the owner. The owners are
// small X clients (tests/app/selection_owner.py) that answer late or never.
// What needs no other program runs on the offscreen platform too, where
// Qt's own clipboard answers. A long paste goes in over several turns of
// the event loop: keys that come meanwhile go in after it, in order, and a
// second paste after the first; what else touches the text lets it land
// first; closing the window gives it up.

#include "tests/support/qtest_try.h"
#include "ui/field/beep.h"
#include "ui/field/field_paste.h"
#include "ui/field/number_field.h"
#include "ui/field/paste_insertion.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Another program owning the clipboard, answering as `behaviour` says (see
// selection_owner.py), with the text "77".
class Owner {
public:
    explicit Owner(const QString& behaviour, const QStringList& options = {}) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(FIVECHARTS_PYTHON),
                        QStringList{QStringLiteral(FIVECHARTS_SELECTION_OWNER),
                                    QStringLiteral("clipboard"), behaviour} +
                            options);
        m_owns = m_process.waitForStarted() && says("owned");
        // Qt is told it no longer owns the clipboard by an event.
        m_owns = m_owns && QTest::qWaitFor(
                               [] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 5000);
    }
    ~Owner() {
        m_process.kill();
        m_process.waitForFinished();
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    bool owns() const { return m_owns; }
    // Waits until the owner says `line` ("answered TARGETS", "sent"); the
    // requests it tells of meanwhile are kept for asked().
    bool says(const QByteArray& line) {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            // A line may come in pieces.
            if (m_process.canReadLine()) {
                if (readLine() == line)
                    return true;
            } else {
                m_process.waitForReadyRead(100);
                QCoreApplication::processEvents();
            }
        }
        return false;
    }
    // The requests it has had so far (it tells of each before answering it).
    QStringList asked() {
        while (m_process.canReadLine() || m_process.waitForReadyRead(0)) {
            if (m_process.canReadLine())
                readLine();
        }
        return m_asked;
    }

private:
    QByteArray readLine() {
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("asked "))
            m_asked.append(QString::fromLatin1(line.mid(6)));
        return line;
    }

    QProcess m_process;
    QStringList m_asked;
    bool m_owns = false;
};

} // namespace

class TestFieldPaste : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lateTextLandsOverTheSelectionAsItIsWhenItComes();
    void losingTheFocusDropsTheWaitingPaste_data();
    void losingTheFocusDropsTheWaitingPaste();
    void aSecondPasteWhileOneWaitsIsRefusedWithABeep();
    void aSlowTransferInPartsLandsWhileItMakesProgress();
    void anOwnerThatNeverAnswersCostsOneBeepAfterItsTimeout();
    void pastesKnownAtOnceNeverWait_data();
    void pastesKnownAtOnceNeverWait();
    void menuEnablesPasteWithoutAskingTheOwner_data();
    void menuEnablesPasteWithoutAskingTheOwner();
    void keysTypedWhileALongPasteGoesInFollowIt();
    void aSecondPasteGoesInAfterTheLongOneUnderWay();
    void whatTouchesTheTextLetsALongPasteLandFirst_data();
    void whatTouchesTheTextLetsALongPasteLandFirst();
    void closingTheWindowGivesALongPasteUp();

private:
    bool waiting() const { return m_first->findChild<ui::FieldPaste*>()->waiting(); }
    bool underWay() const { return m_first->findChild<ui::FieldPaste*>()->underWay(); }
    // A text of this program's own on the clipboard, too long to go in at once.
    static QString longText() {
        return QString(ui::PasteInsertion::SliceLength * 3, u'0') + QStringLiteral("42");
    }

    std::unique_ptr<QWidget> m_window;
    ui::NumberField* m_first = nullptr;
    ui::NumberField* m_second = nullptr;
    int m_beeps = 0;
};

void TestFieldPaste::init() {
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_first = new ui::NumberField;
    m_second = new ui::NumberField;
    layout->addWidget(m_first);
    layout->addWidget(m_second);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_first->setFocus(Qt::OtherFocusReason);
    m_first->setText(QStringLiteral("4"));
    m_beeps = 0;
    ui::setBeepHandler([this] { ++m_beeps; });
}

void TestFieldPaste::cleanup() {
    ui::setBeepHandler({});
    m_window.reset();
    QGuiApplication::clipboard()->clear();
}

void TestFieldPaste::lateTextLandsOverTheSelectionAsItIsWhenItComes() {
    Owner owner(QStringLiteral("late"), {QStringLiteral("--delay"), QStringLiteral("0.5")});
    QVERIFY(owner.owns());
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(waiting());
    QCOMPARE(m_first->text(), QStringLiteral("4"));
    // Typed meanwhile: goes in at once, and the paste replaces what is
    // selected when it comes.
    QTest::keyClicks(m_first, QStringLiteral("56"));
    QTest::keyClick(m_first, Qt::Key_Left, Qt::ShiftModifier);
    QVERIFY(QTest::qWaitFor([this] { return !waiting(); }, 10000));
    QCOMPARE(m_first->text(), QStringLiteral("4577"));
    QCOMPARE(m_first->cursorPosition(), 4);
    QCOMPARE(m_beeps, 0);
    // Undone as one paste.
    QTest::keyClick(m_first, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_first->text(), QStringLiteral("456"));
}

void TestFieldPaste::losingTheFocusDropsTheWaitingPaste_data() {
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("comesBack"); // the focus returns before the text comes
    QTest::newRow("Tab to the next field") << 0 << false;
    QTest::newRow("Tab away and Shift+Tab back") << 0 << true;
    QTest::newRow("another window") << 1 << false;
    QTest::newRow("another window, then back") << 1 << true;
}

void TestFieldPaste::losingTheFocusDropsTheWaitingPaste() {
    QFETCH(int, how);
    QFETCH(bool, comesBack);
    Owner owner(QStringLiteral("late"), {QStringLiteral("--delay"), QStringLiteral("0.5")});
    QVERIFY(owner.owns());
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(waiting());
    QWidget other;
    if (how == 0) {
        QTest::keyClick(m_first, Qt::Key_Tab);
        QVERIFY(m_second->hasFocus());
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    QVERIFY(!waiting());
    if (comesBack) {
        if (how == 0) {
            QTest::keyClick(m_second, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            m_window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        }
        QVERIFY(m_first->hasFocus());
    }
    // The answers come to a read given up (the text's too, should it have
    // been asked for before the focus left): nothing lands.
    QVERIFY(owner.says("answered TARGETS"));
    QTest::qWait(1000);
    QCOMPARE(m_first->text(), QStringLiteral("4"));
    QCOMPARE(m_second->text(), QStringLiteral("1"));
    QCOMPARE(m_beeps, 0);
}

void TestFieldPaste::aSecondPasteWhileOneWaitsIsRefusedWithABeep() {
    Owner owner(QStringLiteral("late"), {QStringLiteral("--delay"), QStringLiteral("0.5")});
    QVERIFY(owner.owns());
    QTest::keyClick(m_first, Qt::Key_End);
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(m_first, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(m_beeps, 1);
    QVERIFY(QTest::qWaitFor([this] { return !waiting(); }, 10000));
    QCOMPARE(m_first->text(), QStringLiteral("477"));
    QCOMPARE(m_beeps, 1);
}

void TestFieldPaste::aSlowTransferInPartsLandsWhileItMakesProgress() {
    // Twelve parts half a second apart: longer in all than the timeout,
    // which counts from the last progress.
    Owner owner(QStringLiteral("parts"), {QStringLiteral("--parts"), QStringLiteral("12"),
                                          QStringLiteral("--delay"), QStringLiteral("0.5")});
    QVERIFY(owner.owns());
    QTest::keyClick(m_first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([this] { return !waiting(); }, 30000));
    QCOMPARE(m_first->text(), QStringLiteral("77").repeated(12));
    QCOMPARE(m_beeps, 0);
}

void TestFieldPaste::anOwnerThatNeverAnswersCostsOneBeepAfterItsTimeout() {
    Owner owner(QStringLiteral("never"));
    QVERIFY(owner.owns());
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(waiting());
    QCOMPARE(m_beeps, 0);
    QVERIFY(QTest::qWaitFor([this] { return m_beeps > 0; }, 20000));
    QCOMPARE_GE(timer.elapsed(), 4000); // its 5 s, on a coarse timer
    QVERIFY(!waiting());
    QCOMPARE(m_first->text(), QStringLiteral("4"));
    QTest::qWait(200);
    QCOMPARE(m_beeps, 1);
}

void TestFieldPaste::pastesKnownAtOnceNeverWait_data() {
    QTest::addColumn<QString>("own"); // this program's own clipboard; null: nobody's
    QTest::addColumn<QString>("expected");
    QTest::newRow("this program's own text") << QStringLiteral("42") << QStringLiteral("442");
    QTest::newRow("an empty text of its own") << QString("") << QStringLiteral("4");
    QTest::newRow("nobody owns the clipboard") << QString() << QStringLiteral("4");
}

void TestFieldPaste::pastesKnownAtOnceNeverWait() {
    QFETCH(QString, own);
    QFETCH(QString, expected);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (own.isNull())
        clipboard->clear();
    else
        clipboard->setText(own);
    QTest::keyClick(m_first, Qt::Key_End);
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!waiting());
    QCOMPARE(m_first->text(), expected);
    QCOMPARE(m_beeps, 0);
}

void TestFieldPaste::menuEnablesPasteWithoutAskingTheOwner_data() {
    QTest::addColumn<QString>("owner"); // a behaviour of another program, or "own", or ""
    QTest::addColumn<bool>("enabled");
    QTest::newRow("another program") << QStringLiteral("serve") << true;
    QTest::newRow("this program's own text") << QStringLiteral("own") << true;
    QTest::newRow("nobody") << QString() << false;
}

void TestFieldPaste::menuEnablesPasteWithoutAskingTheOwner() {
    QFETCH(QString, owner);
    QFETCH(bool, enabled);
    std::unique_ptr<Owner> other;
    if (owner == QLatin1String("own")) {
        QGuiApplication::clipboard()->setText(QStringLiteral("5"));
    } else if (!owner.isEmpty()) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("another program's clipboard is X11's here");
        other = std::make_unique<Owner>(owner);
        QVERIFY(other->owns());
    } else {
        QGuiApplication::clipboard()->clear();
    }
    const std::unique_ptr<QMenu> menu(m_first->createStandardContextMenu());
    // Asking the owner would have to wait for its answer, which a hung
    // owner never gives: it is asked nothing.
    if (other)
        QCOMPARE(other->asked(), QStringList());
    const auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
    QVERIFY(paste != nullptr);
    QCOMPARE(paste->isEnabled(), enabled);
}

void TestFieldPaste::keysTypedWhileALongPasteGoesInFollowIt() {
    // The same keys after a short paste, which goes in at once, and after a
    // long one, which is under way as they come: the same text, and the
    // same undo steps, each with the long text for the short one.
    const QString keys = QStringLiteral("5\b67");
    const auto session = [&](const QString& pasted) {
        QGuiApplication::clipboard()->setText(pasted);
        m_first->setText(QStringLiteral("4"));
        QTest::keyClick(m_first, Qt::Key_End);
        QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
        const bool wentInAtOnce = !underWay() && m_first->textLength() > 1;
        QTest::keyClicks(m_first, keys);
        QTest::keyClick(m_first, Qt::Key_Left);
        QTest::keyClick(m_first, Qt::Key_8);
        QStringList texts{QString::number(wentInAtOnce)};
        texts.append(m_first->text()); // before the paste has landed, with a long one
        texts.append(QTest::qWaitFor([&] { return !underWay(); }, 20000) ? m_first->text()
                                                                         : QString());
        for (int undo = 0; undo < 4; ++undo) {
            QTest::keyClick(m_first, Qt::Key_Z, Qt::ControlModifier);
            texts.append(m_first->text());
        }
        return texts;
    };
    const QString shortText = QStringLiteral("77");
    QStringList expected = session(shortText);
    QCOMPARE(expected.takeFirst(), QStringLiteral("1"));
    expected.replaceInStrings(shortText, longText());
    QStringList got = session(longText());
    QCOMPARE(got.takeFirst(), QStringLiteral("0"));
    QCOMPARE(got.takeFirst(), QStringLiteral("4")); // held while it went in
    expected.removeFirst();
    QVERIFY2(got == expected, "the keys held meanwhile went otherwise than after a short paste");
    QCOMPARE(m_beeps, 0);
}

void TestFieldPaste::aSecondPasteGoesInAfterTheLongOneUnderWay() {
    QGuiApplication::clipboard()->setText(longText());
    QTest::keyClick(m_first, Qt::Key_End);
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(underWay());
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(m_first, Qt::Key_9);
    QTRY_VERIFY_WITH_TIMEOUT(!underWay() && m_first->textLength() > 2 * longText().size(), 20000);
    QVERIFY(m_first->text() == QStringLiteral("4") + longText() + longText() + u'9');
    QCOMPARE(m_first->cursorPosition(), m_first->textLength());
    // Each paste is a step of its own; the 9 typed right after the second joins it.
    QTest::keyClick(m_first, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(m_first->text() == QStringLiteral("4") + longText());
    QTest::keyClick(m_first, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_first->text(), QStringLiteral("4"));
    QCOMPARE(m_beeps, 0);
}

void TestFieldPaste::whatTouchesTheTextLetsALongPasteLandFirst_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("before"); // the text's start afterwards, before the paste
    QTest::addColumn<QString>("after");  // its end, after the paste
    // The draw button reads the value: the paste and the 5 typed after it.
    QTest::newRow("reading the value") << "value"
                                       << ""
                                       << "425";
    QTest::newRow("a click in the text") << "click"
                                         << ""
                                         << "425";
    QTest::newRow("the focus leaving") << "focus"
                                       << ""
                                       << "425";
    QTest::newRow("a screen reader's write") << "reader"
                                             << "9"
                                             << "425";
    QTest::newRow("the up button") << "up"
                                   << ""
                                   << "426";
}

void TestFieldPaste::whatTouchesTheTextLetsALongPasteLandFirst() {
    QFETCH(QString, what);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QGuiApplication::clipboard()->setText(longText());
    QTest::keyClick(m_first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(underWay());
    QTest::keyClick(m_first, Qt::Key_5);
    QCOMPARE(m_first->text(), QStringLiteral("4"));
    if (what == u"value") {
        QCOMPARE(m_first->value(), 425);
    } else if (what == u"click") {
        QTest::mouseClick(m_first->textArea(), Qt::LeftButton, {}, QPoint(4, 4));
    } else if (what == u"focus") {
        m_second->setFocus(Qt::TabFocusReason);
    } else if (what == u"reader") {
        m_first->replace(0, 0, QStringLiteral("9"));
    } else if (what == u"up") {
        QList<QToolButton*> buttons = m_first->findChildren<QToolButton*>();
        QVERIFY(!buttons.isEmpty());
        // The up button is the one above.
        std::sort(buttons.begin(), buttons.end(),
                  [](const QToolButton* a, const QToolButton* b) { return a->y() < b->y(); });
        QTest::mouseClick(buttons.front(), Qt::LeftButton);
    }
    QVERIFY(!underWay());
    const QString text = m_first->text();
    // What stepping writes is the number alone.
    if (what == u"up")
        QCOMPARE(text, after);
    else
        QVERIFY(text == before + longText().chopped(2) + after);
}

void TestFieldPaste::closingTheWindowGivesALongPasteUp() {
    QGuiApplication::clipboard()->setText(longText());
    QTest::keyClick(m_first, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(underWay());
    QTest::keyClick(m_first, Qt::Key_5);
    m_window->close();
    m_window.reset(); // the paste, the text it was going into and the key held go with it
    QTest::qWait(50); // no turn of the event loop goes on with it
    QCOMPARE(m_beeps, 0);
}

QTEST_MAIN(TestFieldPaste)
#include "test_field_paste.moc"
