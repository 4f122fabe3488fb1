// The numeric field in a real shown window: typing and its beeps, stepping,
// bringing into range when the focus leaves, and the spin buttons.

#include "beep.h"
#include "spin_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using ui::TSpinEdit;

namespace {

// Two fields placed the way the window places them, in the window's font.
struct Form {
    // Declared before the fields because members are constructed in order and each field takes the
    // window as its parent. The window deletes both fields when it is destroyed, so Form needs no
    // destructor.
    QWidget window;
    TSpinEdit* first = new TSpinEdit(&window);
    TSpinEdit* second = new TSpinEdit(&window);

    // The font goes on the window and the fields inherit it, so size checks do not depend on the
    // desktop's default font. The fields span rows 8 to 29 and 40 to 61, so they do not overlap
    // and both fit in the 120 by 80 window.
    Form() {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        window.setFont(font);
        first->setGeometry(8, 8, 81, 22);
        second->setGeometry(8, 40, 81, 22);
        window.resize(120, 80);
    }

    // No window manager runs under xvfb-run: the window must ask for the focus.
    [[nodiscard]] bool activate() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Needs an active window: hasFocus() stays false in an inactive one, so without activate()
    // first the wait runs out and this returns false.
    [[nodiscard]] bool focus(TSpinEdit* field) {
        field->setFocus();
        return QTest::qWaitFor([field] { return field->hasFocus(); });
    }
};

// The buttons are reached by object name, so renaming them inside the field makes this return
// null, and the tests use the result without checking it.
QToolButton* upButton(TSpinEdit* field) {
    return field->findChild<QToolButton*>(QStringLiteral("upButton"));
}

QToolButton* downButton(TSpinEdit* field) {
    return field->findChild<QToolButton*>(QStringLiteral("downButton"));
}

enum class Step { UpKey, DownKey, UpButton, DownButton };

// Each value is one route by which the focus can go from the first field to the second;
// everyWayOfLeavingCounts() carries it out.
enum class Leave {
    Tab,
    Backtab,
    ClickOtherField,
    PressOtherFieldButton,
    ClickOtherFieldButton,
    SetFocus
};

} // namespace

// QTest stores column values in a QVariant, so both enums must be known as metatypes before
// addColumn and QFETCH use them. The macro has to stand at global scope, hence its place after the
// unnamed namespace.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Leave)

class TestSpinEdit : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init() before and cleanup() after every data row, not just once per test
    // function, so the beep count starts from zero for each row.
    void init();
    void cleanup();

    void newField();
    void valueReadsTextOrMinimum_data();
    void valueReadsTextOrMinimum();
    void setValueClampsIntoRange();
    void showsOneLineAtWindowSize();

    void typing_data();
    void typing();
    void decimalSeparatorFollowsLocale_data();
    void decimalSeparatorFollowsLocale();
    void eventsQTestCannotType();
    void pasteIsNotFiltered();

    void stepping_data();
    void stepping();
    void spinButtonsRepeatWhileHeld();
    void pressingButtonTakesFocus();

    void leavingBringsIntoRange_data();
    void leavingBringsIntoRange();
    void everyWayOfLeavingCounts_data();
    void everyWayOfLeavingCounts();
    void otherWindowIsNotLeaving();
    void modalBoxIsNotLeaving();
    void contextMenuIsNotLeaving();

    void tabSelectsWholeText_data();
    void tabSelectsWholeText();

private:
    // Beeps since the last init(), raised by the handler installed there in place of a real sound.
    int m_beeps = 0;
};

void TestSpinEdit::init() {
    m_beeps = 0;
    ui::setBeepHandler([this] { ++m_beeps; });
}

void TestSpinEdit::cleanup() {
    // The handler captures this test object, so it is removed as soon as the row ends, whether the
    // row passed or failed.
    ui::setBeepHandler({});
    // decimalSeparatorFollowsLocale() changes the default locale of the whole process; without
    // this reset, later rows would run under German rules.
    QLocale::setDefault(QLocale::c());
}

void TestSpinEdit::newField() {
    TSpinEdit field;
    QCOMPARE(field.text(), QStringLiteral("1"));
    QCOMPARE(field.property("MinValue").toInt(), 1);
    QCOMPARE(field.property("MaxValue").toInt(), 10000);
    QCOMPARE(field.property("Value").toInt(), 1);
    // A plain text edit would otherwise take Tab as a character to insert, and the tests that
    // leave by Tab would never reach the other field.
    QVERIFY(field.tabChangesFocus());
    // A button that took the focus itself would pull it out of its own field on every click and so
    // count as leaving that field.
    QCOMPARE(upButton(&field)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(downButton(&field)->focusPolicy(), Qt::NoFocus);
}

void TestSpinEdit::valueReadsTextOrMinimum_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("value");

    QTest::newRow("number") << "42" << 1 << 42;
    // Reading does not clamp: with a minimum of 1, "-4" still reads as -4. Clamping belongs to
    // setValue(), to stepping and to leaving the field.
    QTest::newRow("below the range, unclamped") << "-4" << 1 << -4;
    QTest::newRow("above the range, unclamped") << "20000" << 1 << 20000;
    // Eight hex digits are read as a 32-bit pattern, and all ones is -1 in two's complement.
    QTest::newRow("hex pattern") << "$FFFFFFFF" << 1 << -1;
    QTest::newRow("empty") << "" << 1 << 1;
    // The minimum is -5 here so that a fallback to a fixed 0 or 1 would show. The rows below use 3
    // and 7 for the same reason, as neither number appears in their text.
    QTest::newRow("not a number gives the minimum") << "abc" << -5 << -5;
    QTest::newRow("two lines") << "1\n2" << 3 << 3;
    // The text is taken raw: a no-break space must not pass for a space.
    QTest::newRow("no-break space") << QStringLiteral("\u00A05") << 7 << 7;
}

void TestSpinEdit::valueReadsTextOrMinimum() {
    QFETCH(QString, text);
    QFETCH(int, minValue);
    QFETCH(int, value);

    TSpinEdit field;
    field.setMinValue(minValue);
    field.setText(text);
    // Shows that setText() stores the text as given, with no clamping and no change of characters.
    // The no-break space row depends on this, since QPlainTextEdit's toPlainText() turns that
    // character into an ordinary space.
    QCOMPARE(field.text(), text);
    QCOMPARE(field.value(), value);
    QCOMPARE(field.property("Value").toInt(), value);
}

void TestSpinEdit::setValueClampsIntoRange() {
    TSpinEdit field;
    // setProperty() returns false when the class declares no such property, even though it then
    // adds a dynamic one, so the check proves that the name is really declared.
    QVERIFY(field.setProperty("MinValue", 3));
    QVERIFY(field.setProperty("MaxValue", 50));
    QCOMPARE(field.minValue(), 3);
    QCOMPARE(field.maxValue(), 50);

    // With the range 3 to 50, 70 becomes 50, -3 becomes 3 and 17 is kept. The first goes through
    // the property and the others through the setter, so both paths are covered.
    QVERIFY(field.setProperty("Value", 70));
    QCOMPARE(field.text(), QStringLiteral("50"));
    field.setValue(-3);
    QCOMPARE(field.text(), QStringLiteral("3"));
    field.setValue(17);
    QCOMPARE(field.text(), QStringLiteral("17"));
}

void TestSpinEdit::showsOneLineAtWindowSize() {
    Form form;
    form.first->setText(QStringLiteral("10000"));
    QVERIFY(form.activate());
    TSpinEdit* field = form.first;

    QVERIFY(!field->verticalScrollBar()->isVisible());
    QVERIFY(!field->horizontalScrollBar()->isVisible());
    QCOMPARE(field->lineWrapMode(), QPlainTextEdit::NoWrap);

    // The line of text fits in the box, and the window's largest number fits
    // beside the buttons.
    const QRect viewport = field->viewport()->geometry();
    // cursorRect() is in viewport coordinates, so it is compared with a rectangle of the
    // viewport's size placed at the origin, not with the viewport's position inside the field.
    QVERIFY(QRect(QPoint(), viewport.size()).contains(field->cursorRect()));
    const int textWidth = field->fontMetrics().horizontalAdvance(field->text());
    // Strictly wider than the text, which leaves at least one pixel for the caret after the last
    // digit.
    QVERIFY2(viewport.width() > textWidth, qPrintable(QString::number(viewport.width())));

    for (QToolButton* button : {upButton(field), downButton(field)}) {
        QVERIFY(button->isVisible());
        QVERIFY(field->rect().contains(button->geometry()));
        // Compares button and viewport geometry directly, which is valid as long as the buttons
        // are direct children of the field, as the viewport is.
        QVERIFY(button->geometry().left() > viewport.right());
        QVERIFY(button->height() >= 5);
    }
    // QRect::bottom() is the last row inside the rectangle, so the buttons may touch but not share
    // a row.
    QVERIFY(upButton(field)->geometry().bottom() < downButton(field)->geometry().top());
}

void TestSpinEdit::typing_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");

    // Streaming the list into a row stores a copy, so one list can be cleared and refilled for the
    // next row without changing the earlier ones.
    QTestEventList events;
    events.addKeyClicks(QStringLiteral("12a3"));
    QTest::newRow("a letter among digits") << "" << events << "123" << 1;

    events.clear();
    // The filter looks at single characters, not at whether the whole text is a number, so "+-9"
    // goes in without a beep.
    events.addKeyClicks(QStringLiteral("+-9"));
    QTest::newRow("signs") << "" << events << "+-9" << 0;

    events.clear();
    // The space counts as a refused character too: x, space, Y and ! make four beeps.
    events.addKeyClicks(QStringLiteral("x Y!"));
    QTest::newRow("every refused character beeps") << "5" << events << "5" << 4;

    events.clear();
    events.addKeyClick(Qt::Key_Return);
    QTest::newRow("Return") << "5" << events << "5" << 1;

    events.clear();
    events.addKeyClick(Qt::Key_Enter, Qt::KeypadModifier);
    QTest::newRow("keypad Enter") << "5" << events << "5" << 1;

    events.clear();
    // In a plain text edit Shift+Return would insert a line separator, so it needs its own row
    // beside plain Return.
    events.addKeyClick(Qt::Key_Return, Qt::ShiftModifier);
    QTest::newRow("Shift+Return") << "5" << events << "5" << 1;

    events.clear();
    events.addKeyClick(Qt::Key_Return, Qt::ControlModifier);
    // The digit shows that the caret really moved to the new line.
    events.addKeyClick('6');
    QTest::newRow("Ctrl+Return breaks the line") << "5" << events << "5\n6" << 0;

    events.clear();
    events.addKeyClick(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::newRow("Ctrl+keypad Enter breaks the line") << "5" << events << "5\n" << 0;

    events.clear();
    events.addKeyClick(Qt::Key_7, Qt::KeypadModifier);
    QTest::newRow("keypad digit") << "" << events << "7" << 0;

    events.clear();
    events.addKeyClick(Qt::Key_Backspace);
    QTest::newRow("Backspace") << "123" << events << "12" << 0;

    events.clear();
    events.addKeyClick(Qt::Key_Home);
    events.addKeyClick(Qt::Key_Delete);
    QTest::newRow("Home and Delete") << "123" << events << "23" << 0;

    events.clear();
    // Relies on setText() leaving the caret at the end. From "13", Left puts it between the
    // digits, 2 gives "123", Right returns to the end and 4 gives "1234". A caret at the start
    // would give a different text.
    events.addKeyClick(Qt::Key_Left);
    events.addKeyClick('2');
    events.addKeyClick(Qt::Key_Right);
    events.addKeyClick('4');
    QTest::newRow("Left and Right") << "13" << events << "1234" << 0;

    events.clear();
    events.addKeyClick(Qt::Key_Home);
    events.addKeyClick(Qt::Key_End);
    events.addKeyClick('4');
    QTest::newRow("Home and End") << "23" << events << "234" << 0;

    events.clear();
    events.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    events.addKeyClick('9');
    QTest::newRow("Ctrl+A selects all") << "123" << events << "9" << 0;

    events.clear();
    events.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    events.addKeyClick(Qt::Key_C, Qt::ControlModifier);
    // End drops the selection before pasting. With "12" still selected, the paste would replace it
    // with itself and the result would be "12" instead of "1212".
    events.addKeyClick(Qt::Key_End);
    events.addKeyClick(Qt::Key_V, Qt::ControlModifier);
    QTest::newRow("Ctrl+C and Ctrl+V") << "12" << events << "1212" << 0;

    events.clear();
    events.addKeyClick(Qt::Key_A, Qt::ControlModifier);
    events.addKeyClick(Qt::Key_X, Qt::ControlModifier);
    QTest::newRow("Ctrl+X") << "12" << events << "" << 0;

    events.clear();
    events.addKeyClick('3');
    // One undo must take back the typed 3 and nothing more; the text put in by setText() has to
    // survive it.
    events.addKeyClick(Qt::Key_Z, Qt::ControlModifier);
    QTest::newRow("Ctrl+Z") << "12" << events << "12" << 0;

    events.clear();
    events.addKeyClick(Qt::Key_Escape);
    QTest::newRow("Escape is no character") << "5" << events << "5" << 0;
}

void TestSpinEdit::typing() {
    QFETCH(QString, initial);
    QFETCH(QTestEventList, events);
    QFETCH(QString, expected);
    QFETCH(int, beeps);

    Form form;
    form.first->setText(initial);
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    events.simulate(form.first);
    QCOMPARE(form.first->text(), expected);
    QCOMPARE(m_beeps, beeps);
    // No key in the table may move the focus away, not even Return or Escape.
    QVERIFY(form.first->hasFocus());
}

void TestSpinEdit::decimalSeparatorFollowsLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<char>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("C, point") << "C" << '.' << true;
    QTest::newRow("C, comma") << "C" << ',' << false;
    QTest::newRow("German, comma") << "de_DE" << ',' << true;
    QTest::newRow("German, point") << "de_DE" << '.' << false;
}

void TestSpinEdit::decimalSeparatorFollowsLocale() {
    QFETCH(QString, locale);
    QFETCH(char, typed);
    QFETCH(bool, accepted);

    // Set before the form is built, so that it applies whether the field picks up the locale when
    // it is created or at each key press.
    QLocale::setDefault(QLocale(locale));
    Form form;
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    QTest::keyClick(form.first, typed);
    // A new field holds "1" with the caret after it, so an accepted point gives "1." and a refused
    // one leaves "1" with one beep.
    QCOMPARE(form.first->text(), accepted ? QStringLiteral("1") + QLatin1Char(typed) : "1");
    QCOMPARE(m_beeps, accepted ? 0 : 1);
}

void TestSpinEdit::eventsQTestCannotType() {
    Form form;
    form.first->setText(QStringLiteral("12"));
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    // The X server's Delete key carries a DEL character; it still deletes.
    QTest::keyClick(form.first, Qt::Key_Home);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    // sendEvent() delivers at once and does not take ownership, so the events can live on the
    // stack and the result can be checked on the next line.
    QApplication::sendEvent(form.first, &del);
    QCOMPARE(form.first->text(), QStringLiteral("2"));
    QCOMPARE(m_beeps, 0);

    // A key of another layout: a digit of another script is no ASCII digit.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u0663"));
    QApplication::sendEvent(form.first, &press);
    QCOMPARE(form.first->text(), QStringLiteral("2"));
    QCOMPARE(m_beeps, 1);

    // What an input method commits is filtered the same way.
    QInputMethodEvent commit;
    // The escape takes exactly four hex digits, so the string is 1, a, one Arabic-Indic digit and
    // 3. The caret is still at the start after Home and Delete, so the accepted 1 and 3 go in
    // before the 2 and give "132". The two refused characters raise the count from 1 to 3.
    commit.setCommitString(QStringLiteral("1a\u06633"));
    QApplication::sendEvent(form.first, &commit);
    QCOMPARE(form.first->text(), QStringLiteral("132"));
    QCOMPARE(m_beeps, 3);
}

void TestSpinEdit::pasteIsNotFiltered() {
    Form form;
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));
    QClipboard* clipboard = QGuiApplication::clipboard();

    clipboard->setText(QStringLiteral("a b"));
    QTest::keyClick(form.first, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(form.first->text(), QStringLiteral("1a b"));

    clipboard->setText(QStringLiteral("x\ny"));
    // Created after the clipboard is filled, because Qt decides whether Paste is enabled while
    // building the menu. The caller owns the menu, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(form.first->createStandardContextMenu());
    // Qt's own object name for the action, which unlike its caption does not change with the
    // language.
    QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());
    paste->trigger();
    QCOMPARE(form.first->text(), QStringLiteral("1a bx\ny"));
    // Letters, spaces and a line break all came in without a beep, although letters and spaces are
    // refused when typed.
    QCOMPARE(m_beeps, 0);
}

void TestSpinEdit::stepping_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("expected");

    struct Case {
        const char* name;
        const char* initial;
        bool up;
        const char* expected;
    };
    // The value is read, moved by one in 32-bit arithmetic and then clamped to 1 to 10000. So
    // 2147483647 up wraps to -2147483648 and ends at 1, "$FFFFFFFF" up goes from -1 to 0 and ends
    // at 1, and "$10" down goes from 16 to 15, written in decimal. Text that is no number starts
    // from the minimum: empty text up gives 2.
    const Case cases[] = {
        {"up", "5", true, "6"},
        {"down", "5", false, "4"},
        {"up to the maximum", "9999", true, "10000"},
        {"up at the maximum", "10000", true, "10000"},
        {"down at the minimum", "1", false, "1"},
        {"largest wraps, then clamps to the minimum", "2147483647", true, "1"},
        {"smallest wraps, then clamps to the maximum", "-2147483648", false, "10000"},
        {"hex all ones up", "$FFFFFFFF", true, "1"},
        {"hex down", "$10", false, "15"},
        {"leading zeros", "007", true, "8"},
        {"empty steps from one", "", true, "2"},
        {"not a number steps from one", "abc", false, "1"},
        {"below the range", "-4", true, "1"},
        {"above the range, up", "20000", true, "10000"},
        {"above the range, down", "20000", false, "10000"},
    };
    // Each case becomes two rows, so that the arrow key and the button are held to the same
    // result.
    for (const Case& c : cases) {
        QTest::addRow("%s, key", c.name)
            << c.initial << (c.up ? Step::UpKey : Step::DownKey) << c.expected;
        QTest::addRow("%s, button", c.name)
            << c.initial << (c.up ? Step::UpButton : Step::DownButton) << c.expected;
    }
}

void TestSpinEdit::stepping() {
    QFETCH(QString, initial);
    QFETCH(Step, step);
    QFETCH(QString, expected);

    Form form;
    form.first->setText(initial);
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    switch (step) {
    case Step::UpKey:
        QTest::keyClick(form.first, Qt::Key_Up);
        break;
    case Step::DownKey:
        QTest::keyClick(form.first, Qt::Key_Down);
        break;
    case Step::UpButton:
        QTest::mouseClick(upButton(form.first), Qt::LeftButton);
        break;
    case Step::DownButton:
        QTest::mouseClick(downButton(form.first), Qt::LeftButton);
        break;
    }
    QCOMPARE(form.first->text(), expected);
    // Stepping is silent even when the value is already at a limit.
    QCOMPARE(m_beeps, 0);
}

void TestSpinEdit::spinButtonsRepeatWhileHeld() {
    Form form;
    QVERIFY(form.activate());
    for (QToolButton* button : {upButton(form.first), downButton(form.first)}) {
        QVERIFY(button->autoRepeat());
        QCOMPARE(button->autoRepeatDelay(), 400);
        QCOMPARE(button->autoRepeatInterval(), 100);
    }

    // Held for 650 ms: about four steps (at 400, 500 and 600 ms and on the
    // release). Only check that it repeated, and not wildly.
    QToolButton* up = upButton(form.first);
    QTest::mousePress(up, Qt::LeftButton);
    QTest::qWait(650);
    QTest::mouseRelease(up, Qt::LeftButton);
    // A new field starts at 1, so the value less 1 is the number of steps taken. The wide bounds
    // of 2 to 8 allow for timers that fire late on a loaded machine.
    const int steps = form.first->value() - 1;
    QVERIFY2(steps >= 2 && steps <= 8, qPrintable(QString::number(steps)));

    // A quick click is a single step.
    QTest::mouseClick(up, Qt::LeftButton);
    // The hold left the value at steps + 1, and one more click makes it steps + 2: after four
    // steps the field shows 5, then 6.
    QCOMPARE(form.first->value(), steps + 2);
}

void TestSpinEdit::pressingButtonTakesFocus() {
    Form form;
    form.first->setText(QStringLiteral("20000"));
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    QToolButton* up = upButton(form.second);
    // Press and release are sent apart to show the order: the press moves the focus and brings the
    // first field into range, while the second field still shows 1 and steps only on the release.
    QTest::mousePress(up, Qt::LeftButton);
    // The focus must be on the field itself, not on the button inside it.
    QCOMPARE(QApplication::focusWidget(), form.second);
    QCOMPARE(form.first->text(), QStringLiteral("10000"));
    QCOMPARE(form.second->text(), QStringLiteral("1"));

    QTest::mouseRelease(up, Qt::LeftButton);
    QCOMPARE(form.second->text(), QStringLiteral("2"));
    QCOMPARE(QApplication::focusWidget(), form.second);
}

void TestSpinEdit::leavingBringsIntoRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("below") << "0"
                           << "1";
    QTest::newRow("far below") << "-4"
                               << "1";
    QTest::newRow("above") << "20000"
                           << "10000";
    QTest::newRow("hex below") << "$FFFFFFFF"
                               << "1";
    // The largest 32-bit value, 2147483647, so it is a number above the range and is clamped.
    QTest::newRow("hex above") << "$7FFFFFFF"
                               << "10000";
    // Text whose number is in range is not rewritten, so leading zeros and hex notation survive
    // leaving the field.
    QTest::newRow("in range stays as typed") << "007"
                                             << "007";
    QTest::newRow("at the maximum") << "10000"
                                    << "10000";
    QTest::newRow("hex in range stays as typed") << "$10"
                                                 << "$10";
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("not a number stays") << "abc"
                                        << "abc";
    // One more than the largest int32. It does not parse as a number, so it is left alone like
    // "abc", although value() reads such text as the minimum.
    QTest::newRow("out of int32 is not a number") << "2147483648"
                                                  << "2147483648";
    QTest::newRow("trailing space is not a number") << "20000 "
                                                    << "20000 ";
    QTest::newRow("two lines are not a number") << "20000\n1"
                                                << "20000\n1";
}

void TestSpinEdit::leavingBringsIntoRange() {
    QFETCH(QString, text);
    QFETCH(QString, expected);

    Form form;
    form.first->setText(text);
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    QTest::keyClick(form.first, Qt::Key_Tab);
    // Checked first, so that a Tab that failed to move the focus is not mistaken for a fault in
    // the range check.
    QVERIFY(form.second->hasFocus());
    QCOMPARE(form.first->text(), expected);
}

void TestSpinEdit::everyWayOfLeavingCounts_data() {
    QTest::addColumn<Leave>("leave");

    QTest::newRow("Tab") << Leave::Tab;
    QTest::newRow("Backtab") << Leave::Backtab;
    QTest::newRow("click into another field") << Leave::ClickOtherField;
    QTest::newRow("press another field's button") << Leave::PressOtherFieldButton;
    // As a screen reader presses it: no mouse, so no focus on click from Qt.
    QTest::newRow("another field's button by click()") << Leave::ClickOtherFieldButton;
    QTest::newRow("setFocus") << Leave::SetFocus;
}

void TestSpinEdit::everyWayOfLeavingCounts() {
    QFETCH(Leave, leave);

    Form form;
    form.first->setText(QStringLiteral("20000"));
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    switch (leave) {
    case Leave::Tab:
        QTest::keyClick(form.first, Qt::Key_Tab);
        break;
    case Leave::Backtab:
        // Going backwards from the first field wraps round to the second, as the form has just
        // these two stops. A real Shift+Tab also arrives as Key_Backtab with Shift held.
        QTest::keyClick(form.first, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Leave::ClickOtherField:
        // The mouse event goes to the viewport because that child covers the text area and
        // receives real clicks there.
        QTest::mouseClick(form.second->viewport(), Qt::LeftButton);
        break;
    case Leave::PressOtherFieldButton:
        QTest::mouseClick(downButton(form.second), Qt::LeftButton);
        break;
    case Leave::ClickOtherFieldButton:
        downButton(form.second)->click();
        break;
    case Leave::SetFocus:
        form.second->setFocus();
        break;
    }
    QVERIFY(form.second->hasFocus());
    QCOMPARE(form.first->text(), QStringLiteral("10000"));
}

void TestSpinEdit::otherWindowIsNotLeaving() {
    Form form;
    form.first->setText(QStringLiteral("20000"));
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    QWidget other;
    other.resize(100, 50);
    // Placed to the right of the form so that neither window covers the other.
    other.move(form.window.geometry().topRight() + QPoint(20, 0));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // The field loses the focus here just as it does on a Tab, yet the text must stay at 20000: a
    // change of active window does not count as leaving.
    QVERIFY(!form.first->hasFocus());
    QCOMPARE(form.first->text(), QStringLiteral("20000"));

    QVERIFY(form.activate());
    // The window remembers its focus widget and gives the focus back when it is activated again,
    // so the test does not call focus() a second time.
    QVERIFY(QTest::qWaitFor([&form] { return form.first->hasFocus(); }));
    QCOMPARE(form.first->text(), QStringLiteral("20000"));

    // Still the field's own range check, once the focus really leaves.
    QTest::keyClick(form.first, Qt::Key_Tab);
    QCOMPARE(form.first->text(), QStringLiteral("10000"));
}

void TestSpinEdit::modalBoxIsNotLeaving() {
    Form form;
    form.first->setText(QStringLiteral("20000"));
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("Bad input"),
                    QMessageBox::Ok, &form.window);
    bool boxWasActive = false;
    bool fieldLostFocus = false;
    QString textWhileOpen;
    // Runs inside the event loop of box.exec(), which blocks until the box is closed. The captured
    // locals outlive the lambda because exec() returns before they go out of scope.
    QTimer::singleShot(0, &box, [&] {
        // The box counts as active through its parent's activation, so wait
        // until it is the active window itself.
        if (QTest::qWaitForWindowExposed(&box)) {
            box.activateWindow();
            boxWasActive = QTest::qWaitFor([&box] { return QApplication::activeWindow() == &box; });
        }
        // Results are stored and checked after exec(). A failing QVERIFY in here would return from
        // the lambda before done(), and the box would stay open with exec() waiting.
        fieldLostFocus = !form.first->hasFocus();
        textWhileOpen = form.first->text();
        box.done(QMessageBox::Ok);
    });
    box.exec();

    // Without this check the test could pass merely because the box never became active and the
    // field was never disturbed.
    QVERIFY(boxWasActive);
    QVERIFY(fieldLostFocus);
    QCOMPARE(textWhileOpen, QStringLiteral("20000"));
    QVERIFY(form.activate());
    QVERIFY(QTest::qWaitFor([&form] { return form.first->hasFocus(); }));
    QCOMPARE(form.first->text(), QStringLiteral("20000"));
}

void TestSpinEdit::contextMenuIsNotLeaving() {
    Form form;
    form.first->setText(QStringLiteral("20000"));
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    const std::unique_ptr<QMenu> menu(form.first->createStandardContextMenu());
    // popup() returns at once, unlike exec(), so the test can look at the field while the menu is
    // open.
    menu->popup(form.first->mapToGlobal(QPoint(4, 4)));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QCOMPARE(form.first->text(), QStringLiteral("20000"));

    menu->close();
    QVERIFY(QTest::qWaitFor([&form] { return form.first->hasFocus(); }));
    QCOMPARE(form.first->text(), QStringLiteral("20000"));
}

void TestSpinEdit::tabSelectsWholeText_data() {
    QTest::addColumn<Qt::Key>("key");
    // The column holds the flags type and QTest requires an exact match, so the rows wrap
    // Qt::ShiftModifier in Qt::KeyboardModifiers instead of passing the bare enum value.
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Tab") << Qt::Key_Tab << Qt::KeyboardModifiers();
    QTest::newRow("Shift+Tab") << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestSpinEdit::tabSelectsWholeText() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    Form form;
    form.first->setText(QStringLiteral("12"));
    form.second->setText(QStringLiteral("345"));
    QVERIFY(form.activate());
    QVERIFY(form.focus(form.first));

    QTest::keyClick(form.first, key, modifiers);
    QVERIFY(form.second->hasFocus());
    // Reaching a field by Tab in either direction selects its whole text, as this checks on the
    // field that received the focus.
    QCOMPARE(form.second->textCursor().selectedText(), QStringLiteral("345"));
    QCOMPARE(form.first->text(), QStringLiteral("12"));

    // Typing then replaces the whole number.
    QTest::keyClick(form.second, '7');
    QCOMPARE(form.second->text(), QStringLiteral("7"));
}

// Supplies main() with a QApplication and runs the private slots in the order of their
// declaration, pairing each with its _data function. The .moc file must follow because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSpinEdit)
#include "test_spin_edit.moc"
