// The numeric field in a real shown window: typing and its beeps, stepping,
// bringing into range when the focus leaves, and the spin buttons.

#include "tests/ui/field/field_steps.h"
#include "tests/ui/field/shown_fields.h"
#include "ui/field/beep.h"
#include "ui/field/number_field.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

using fieldtest::FieldPair;
using ui::NumberField;

namespace {

// Found by object name, so this string must match the name the field gives its button. findChild
// returns null when nothing matches, and the tests use the result unchecked.
QToolButton* upButton(NumberField* field) {
    return field->findChild<QToolButton*>(QStringLiteral("upButton"));
}

QToolButton* downButton(NumberField* field) {
    return field->findChild<QToolButton*>(QStringLiteral("downButton"));
}

// Passed as a data column, so that one stepping case can run once by key and once by mouse on the
// button.
enum class Step { UpKey, DownKey, UpButton, DownButton };

// Ways to move the focus from the first field of a pair to the second; the test switches on them
// and ends each with the same two checks.
enum class Leave {
    Tab,
    Backtab,
    ClickOtherField,
    PressOtherFieldButton,
    ClickOtherFieldButton,
    SetFocus
};

} // namespace

// addColumn and QFETCH carry values through Qt's meta-type system, which has to know these enums.
// The macro must stand at global scope, hence outside the unnamed namespace, whose names are still
// visible here.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Leave)

class TestNumberField : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around each test function, and around each row of one with
    // data, so no count or locale carries over from row to row.
    void init();
    void cleanup();

    void newField();
    // QtTest pairs a slot ending in _data with the slot of the same name without the ending, and
    // runs the latter once per row. Rename the two together.
    void valueReadsTextOrMinimum_data();
    void valueReadsTextOrMinimum();
    void setValueClampsIntoRange();
    void valueChangedFollowsTheReading();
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
    void selectAllIsReadAtOnce_data();
    void selectAllIsReadAtOnce();
    void focusShowsOnTheFrame();
    void selectionShowsOnlyWithTheFocus();

private:
    // Beeps counted since init. It is a running total: a test that checks it twice must add the
    // earlier beeps to the later number.
    int m_beeps = 0;
};

void TestNumberField::init() {
    m_beeps = 0;
    // The handler captures `this`, which is why cleanup replaces it before the test object can go
    // away.
    ui::setBeepHandler([this] { ++m_beeps; });
}

void TestNumberField::cleanup() {
    ui::setBeepHandler({});
    // Undoes the default set by decimalSeparatorFollowsLocale. It is done here, not at the end of
    // that test, because a failed check returns early while cleanup still runs.
    QLocale::setDefault(QLocale::c());
}

// Fixes the starting state other tests build on: several of them type, paste or step without
// setting a text and count on the "1". The property() calls go by name and so also check that the
// properties are registered with Qt.
void TestNumberField::newField() {
    NumberField field;
    QCOMPARE(field.text(), QStringLiteral("1"));
    QCOMPARE(field.property("minimum").toInt(), 1);
    QCOMPARE(field.property("maximum").toInt(), 10000);
    QCOMPARE(field.property("value").toInt(), 1);
    QCOMPARE(field.focusPolicy(), Qt::StrongFocus);
    // The buttons are no stops of their own for Tab, and a press on one cannot leave the focus on
    // the button instead of the field.
    QCOMPARE(upButton(&field)->focusPolicy(), Qt::NoFocus);
    QCOMPARE(downButton(&field)->focusPolicy(), Qt::NoFocus);
}

void TestNumberField::valueReadsTextOrMinimum_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("value");

    QTest::newRow("number") << "42" << 1 << 42;
    QTest::newRow("below the range, unclamped") << "-4" << 1 << -4;
    QTest::newRow("above the range, unclamped") << "20000" << 1 << 20000;
    // All 32 bits set, read as a signed 32-bit number, is -1; it is not refused as too large.
    QTest::newRow("hex pattern") << "$FFFFFFFF" << 1 << -1;
    QTest::newRow("empty") << "" << 1 << 1;
    // A minimum of -5 tells the fallback apart from a plain 0 or the default minimum of 1.
    QTest::newRow("not a number gives the minimum") << "abc" << -5 << -5;
    // The minimum of 3 differs from both lines, so a result of 3 proves that neither the 1 nor the
    // 2 was read.
    QTest::newRow("two lines") << "1\n2" << 3 << 3;
    // The text is taken raw: a no-break space must not pass for a space.
    QTest::newRow("no-break space") << QStringLiteral("\u00A05") << 7 << 7;
}

void TestNumberField::valueReadsTextOrMinimum() {
    QFETCH(QString, text);
    QFETCH(int, minimum);
    QFETCH(int, value);

    NumberField field;
    field.setMinimum(minimum);
    field.setText(text);
    // The text must come back exactly as given, even when it is no number or lies out of range:
    // reading the value never rewrites it.
    QCOMPARE(field.text(), text);
    QCOMPARE(field.value(), value);
    QCOMPARE(field.property("value").toInt(), value);
}

// Setting a value clamps it, unlike setting a text. With the range 3 to 50, 70 becomes 50, -3
// becomes 3 and 17 stays.
void TestNumberField::setValueClampsIntoRange() {
    NumberField field;
    // setProperty returns true only for a declared property that took the value; for an unknown
    // name it would add a dynamic property and return false.
    QVERIFY(field.setProperty("minimum", 3));
    QVERIFY(field.setProperty("maximum", 50));
    QCOMPARE(field.minimum(), 3);
    QCOMPARE(field.maximum(), 50);

    QVERIFY(field.setProperty("value", 70));
    QCOMPARE(field.text(), QStringLiteral("50"));
    field.setValue(-3);
    QCOMPARE(field.text(), QStringLiteral("3"));
    field.setValue(17);
    QCOMPARE(field.text(), QStringLiteral("17"));
}

// The signal follows the value that is read, not the text: the steps below change one without the
// other in both directions.
void TestNumberField::valueChangedFollowsTheReading() {
    FieldPair pair;
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));
    NumberField* field = pair.first;
    QSignalSpy changed(field, &NumberField::valueChanged);
    // Returns the values signalled since the last call and empties the spy, so each comparison
    // covers just the step before it and also catches a signal sent twice.
    const auto announced = [&changed] {
        QList<int> values;
        for (const QList<QVariant>& arguments : std::as_const(changed))
            values += arguments.at(0).toInt();
        changed.clear();
        return values;
    };

    // The cursor stands after the "1" and nothing is selected, so typing 2 makes "12".
    QTest::keyClicks(field, QStringLiteral("2"));
    QCOMPARE(announced(), (QList<int>{12}));
    field->setText(QStringLiteral("012"));
    QCOMPARE(announced(), QList<int>{}); // another text, the same value
    QTest::keyClick(field, Qt::Key_Up);
    QCOMPARE(announced(), (QList<int>{13}));
    // Far below the minimum, yet announced as it stands, since a text is not clamped until the
    // focus leaves or a step is made.
    field->setText(QStringLiteral("-2000000000"));
    QCOMPARE(announced(), (QList<int>{-2000000000}));
    QVERIFY(pair.focus(pair.second)); // brought into range
    QCOMPARE(announced(), (QList<int>{1}));
    // The value was already 1 after the clamping, so the fallback to the minimum changes nothing
    // and must stay silent.
    pair.first->setText(QStringLiteral("abc"));
    QCOMPARE(announced(), QList<int>{}); // not a number reads as the minimum, 1
    // The text is still "abc", but its reading is the minimum and moves with it from 1 to 3, so a
    // new minimum has to announce a value too.
    field->setMinimum(3);
    QCOMPARE(announced(), (QList<int>{3}));
    QCOMPARE(field->property("value").toInt(), 3);
}

// Checks the layout at the size the pair's window gives the field, with the default maximum as
// text. The geometry is only meaningful once the window has been shown.
void TestNumberField::showsOneLineAtWindowSize() {
    FieldPair pair;
    pair.first->setText(QStringLiteral("10000"));
    QVERIFY(pair.activate());
    NumberField* field = pair.first;

    for (const QScrollBar* bar : field->findChildren<QScrollBar*>())
        QVERIFY(!bar->isVisible());

    // The line of text fits in the box, and the window's largest number fits
    // beside the buttons.
    const QRect viewport(field->textArea()->mapTo(field, QPoint()), field->textArea()->size());
    // Both rectangles must be in the field's coordinates, which is why the text area's origin is
    // mapped to the field first.
    QVERIFY(viewport.contains(field->cursorRect()));
    const int textWidth = field->fontMetrics().horizontalAdvance(field->text());
    QVERIFY2(viewport.width() > textWidth, qPrintable(QString::number(viewport.width())));
    // A longer line runs on past the box, unwrapped.
    const int lineTop = field->cursorRect().top();
    field->setText(QStringLiteral("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"));
    // A cursor at the end of wrapped text would sit on a lower line, so an unchanged top means
    // that the text stayed on one line.
    QCOMPARE(field->cursorRect().top(), lineTop);
    field->setText(QStringLiteral("10000"));

    // geometry() is relative to the button's parent, so comparing it with the field's own
    // rectangle requires the buttons to be direct children of the field.
    for (QToolButton* button : {upButton(field), downButton(field)}) {
        QVERIFY(button->isVisible());
        QVERIFY(field->rect().contains(button->geometry()));
        // QRect's right() is the last column inside the rectangle, so "greater than" means no
        // overlap, not a gap. The bottom() check below works the same way for rows.
        QVERIFY(button->geometry().left() > viewport.right());
        QVERIFY(button->height() >= 5);
    }
    QVERIFY(upButton(field)->geometry().bottom() < downButton(field)->geometry().top());
}

// A step "t:..." types the characters after the colon one by one; other steps name a key with its
// modifiers. The steps start with the cursor at the end of the initial text.
void TestNumberField::typing_data() {
    QTest::addColumn<QString>("initial");
    // In the step language of the long-text test, split at " | ".
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");

    // 1, 2 and 3 go in and the "a" is refused with one beep, without disturbing what is typed
    // after it.
    QTest::newRow("a letter among digits") << ""
                                           << "t:12a3"
                                           << "123" << 1;
    // The filter judges single characters, not the number as a whole: "+-9" can be typed although
    // it is no valid number.
    QTest::newRow("signs") << ""
                           << "t:+-9"
                           << "+-9" << 0;
    // Four refusals: x, the space, Y and the exclamation mark. The space here does not split the
    // step, since only " | " does.
    QTest::newRow("every refused character beeps") << "5"
                                                   << "t:x Y!"
                                                   << "5" << 4;
    QTest::newRow("Return") << "5"
                            << "Return"
                            << "5" << 1;
    QTest::newRow("keypad Enter") << "5"
                                  << "Num+Enter"
                                  << "5" << 1;
    QTest::newRow("Shift+Return") << "5"
                                  << "Shift+Return"
                                  << "5" << 1;
    // Only plain and shifted Return are refused. With Ctrl the field takes a second line, and its
    // text then no longer reads as a number.
    QTest::newRow("Ctrl+Return breaks the line") << "5"
                                                 << "Ctrl+Return | t:6"
                                                 << "5\n6" << 0;
    QTest::newRow("Ctrl+keypad Enter breaks the line") << "5"
                                                       << "Ctrl+Num+Enter"
                                                       << "5\n"
                                                       << 0;
    QTest::newRow("keypad digit") << ""
                                  << "Num+7"
                                  << "7" << 0;
    QTest::newRow("Backspace") << "123"
                               << "Backspace"
                               << "12" << 0;
    QTest::newRow("Home and Delete") << "123"
                                     << "Home | Del"
                                     << "23" << 0;
    // From "13", Left puts the cursor before the 3, 2 gives "123", Right passes the 3 and 4 gives
    // "1234".
    QTest::newRow("Left and Right") << "13"
                                    << "Left | t:2 | Right | t:4"
                                    << "1234" << 0;
    QTest::newRow("Home and End") << "23"
                                  << "Home | End | t:4"
                                  << "234" << 0;
    QTest::newRow("Ctrl+A selects all") << "123"
                                        << "Ctrl+A | t:9"
                                        << "9" << 0;
    // End drops the selection before the paste; without it the paste would replace the "12" by
    // itself and prove nothing.
    QTest::newRow("Ctrl+C and Ctrl+V") << "12"
                                       << "Ctrl+A | Ctrl+C | End | Ctrl+V"
                                       << "1212" << 0;
    QTest::newRow("Ctrl+X") << "12"
                            << "Ctrl+A | Ctrl+X"
                            << "" << 0;
    // Undo takes back the typed 3 and stops at the text that was set.
    QTest::newRow("Ctrl+Z") << "12"
                            << "t:3 | Ctrl+Z"
                            << "12" << 0;
    QTest::newRow("Escape is no character") << "5"
                                            << "Esc"
                                            << "5" << 0;
}

void TestNumberField::typing() {
    QFETCH(QString, initial);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    QFETCH(int, beeps);

    FieldPair pair;
    pair.first->setText(initial);
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    for (const QString& step : steps.split(QStringLiteral(" | ")))
        fieldtest::act(pair.first, step);
    QCOMPARE(pair.first->text(), expected);
    QCOMPARE(m_beeps, beeps);
    // None of the keys in the table, Return and Escape included, may move the focus away.
    QVERIFY(pair.first->hasFocus());
}

// Each locale is tried with its own separator and with the other one, so accepting both would fail
// as surely as accepting neither.
void TestNumberField::decimalSeparatorFollowsLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<char>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("C, point") << "C" << '.' << true;
    QTest::newRow("C, comma") << "C" << ',' << false;
    QTest::newRow("German, comma") << "de_DE" << ',' << true;
    QTest::newRow("German, point") << "de_DE" << '.' << false;
}

void TestNumberField::decimalSeparatorFollowsLocale() {
    QFETCH(QString, locale);
    QFETCH(char, typed);
    QFETCH(bool, accepted);

    // Set before the fields are built, so that it holds whether a field asks for the locale when
    // it is made or at each key.
    QLocale::setDefault(QLocale(locale));
    FieldPair pair;
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    QTest::keyClick(pair.first, typed);
    QCOMPARE(pair.first->text(), accepted ? QStringLiteral("1") + QLatin1Char(typed) : "1");
    QCOMPARE(m_beeps, accepted ? 0 : 1);
}

// The three parts share one field, so texts and beep counts build on each other: the order of the
// parts matters.
void TestNumberField::eventsQTestCannotType() {
    FieldPair pair;
    pair.first->setText(QStringLiteral("12"));
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    // The X server's Delete key carries a DEL character; it still deletes.
    QTest::keyClick(pair.first, Qt::Key_Home);
    // keyClick works out an event's text from the key, so an event with a text of its own is built
    // by hand and delivered at once with sendEvent.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QApplication::sendEvent(pair.first, &del);
    QCOMPARE(pair.first->text(), QStringLiteral("2"));
    QCOMPARE(m_beeps, 0);

    // A key of another layout: a digit of another script is no ASCII digit.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u0663"));
    // The key code is 0, so the field can go only by the event's text.
    QApplication::sendEvent(pair.first, &press);
    QCOMPARE(pair.first->text(), QStringLiteral("2"));
    QCOMPARE(m_beeps, 1);

    // What an input method commits is filtered the same way.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("1a\u06633"));
    QApplication::sendEvent(pair.first, &commit);
    QCOMPARE(pair.first->text(), QStringLiteral("132"));
    QCOMPARE(m_beeps, 3);
}

// Letters, spaces and line breaks that typing would refuse go in by paste, silently, both by key
// and from the menu.
void TestNumberField::pasteIsNotFiltered() {
    FieldPair pair;
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));
    QClipboard* clipboard = QGuiApplication::clipboard();

    clipboard->setText(QStringLiteral("a b"));
    QTest::keyClick(pair.first, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pair.first->text(), QStringLiteral("1a b"));

    clipboard->setText(QStringLiteral("x\ny"));
    // The caller owns the menu, hence the unique_ptr. It is built after the clipboard is filled,
    // so that Paste can be enabled for the new text.
    const std::unique_ptr<QMenu> menu(pair.first->createStandardContextMenu());
    QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
    QVERIFY(paste);
    QVERIFY(paste->isEnabled());
    // Triggering the action needs no visible menu. The paste lands after "1a b", where the first
    // one left the cursor.
    paste->trigger();
    QCOMPARE(pair.first->text(), QStringLiteral("1a bx\ny"));
    QCOMPARE(m_beeps, 0);
}

void TestNumberField::stepping_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("expected");

    // The direction is a bool here rather than a Step, since each case becomes two rows, one by
    // key and one by button, that must end alike.
    struct Case {
        const char* name;
        const char* initial;
        bool up;
        const char* expected;
    };
    // A step reads the value, moves it by one with 32-bit wrap-around, then clamps and writes it
    // in decimal. So 2147483647 up wraps to -2147483648 and ends at 1; $FFFFFFFF is -1, goes to 0
    // and ends at 1; 20000 down is 19999 and ends at 10000; $10 is 16 and becomes "15".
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
    for (const Case& c : cases) {
        QTest::addRow("%s, key", c.name)
            << c.initial << (c.up ? Step::UpKey : Step::DownKey) << c.expected;
        QTest::addRow("%s, button", c.name)
            << c.initial << (c.up ? Step::UpButton : Step::DownButton) << c.expected;
    }
}

void TestNumberField::stepping() {
    QFETCH(QString, initial);
    QFETCH(Step, step);
    QFETCH(QString, expected);

    FieldPair pair;
    pair.first->setText(initial);
    QVERIFY(pair.activate());
    // The field already has the focus before a button is clicked, so the click does not count as
    // leaving and the step starts from the text as set.
    QVERIFY(pair.focus(pair.first));

    switch (step) {
    case Step::UpKey:
        QTest::keyClick(pair.first, Qt::Key_Up);
        break;
    case Step::DownKey:
        QTest::keyClick(pair.first, Qt::Key_Down);
        break;
    case Step::UpButton:
        QTest::mouseClick(upButton(pair.first), Qt::LeftButton);
        break;
    case Step::DownButton:
        QTest::mouseClick(downButton(pair.first), Qt::LeftButton);
        break;
    }
    QCOMPARE(pair.first->text(), expected);
    // Stopping at a limit is silent; beeps belong to refused characters.
    QCOMPARE(m_beeps, 0);
}

// First checks the settings of both buttons, then holds the up button for real, since settings
// alone do not show that the steps arrive.
void TestNumberField::spinButtonsRepeatWhileHeld() {
    FieldPair pair;
    QVERIFY(pair.activate());
    for (QToolButton* button : {upButton(pair.first), downButton(pair.first)}) {
        QVERIFY(button->autoRepeat());
        QCOMPARE(button->autoRepeatDelay(), 400);
        QCOMPARE(button->autoRepeatInterval(), 100);
    }

    // Held for 650 ms: about four steps (at 400, 500 and 600 ms and on the
    // release). Only check that it repeated, and not wildly.
    QToolButton* up = upButton(pair.first);
    QTest::mousePress(up, Qt::LeftButton);
    // qWait runs the event loop, which the repeat timer needs; a plain sleep would let no repeat
    // through.
    QTest::qWait(650);
    QTest::mouseRelease(up, Qt::LeftButton);
    // The field starts at 1, so the value less 1 is the number of steps. The wide bounds allow for
    // a slow machine.
    const int steps = pair.first->value() - 1;
    QVERIFY2(steps >= 2 && steps <= 8, qPrintable(QString::number(steps)));

    // A quick click is a single step.
    QTest::mouseClick(up, Qt::LeftButton);
    // The start of 1, the held steps and one more for the click: after four held steps the value
    // was 5 and is now 6, which is 4 + 2.
    QCOMPARE(pair.first->value(), steps + 2);
}

// Press and release are sent apart because they do different things: the press moves the focus and
// so clamps the field that was left, while the step itself waits for the release.
void TestNumberField::pressingButtonTakesFocus() {
    FieldPair pair;
    pair.first->setText(QStringLiteral("20000"));
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    QToolButton* up = upButton(pair.second);
    QTest::mousePress(up, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), pair.second);
    QCOMPARE(pair.first->text(), QStringLiteral("10000"));
    QCOMPARE(pair.second->text(), QStringLiteral("1"));

    QTest::mouseRelease(up, Qt::LeftButton);
    QCOMPARE(pair.second->text(), QStringLiteral("2"));
    QCOMPARE(QApplication::focusWidget(), pair.second);
}

void TestNumberField::leavingBringsIntoRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("below") << "0"
                           << "1";
    QTest::newRow("far below") << "-4"
                               << "1";
    QTest::newRow("above") << "20000"
                           << "10000";
    // Read as -1, so it goes up to the minimum, not down to the maximum.
    QTest::newRow("hex below") << "$FFFFFFFF"
                               << "1";
    QTest::newRow("hex above") << "$7FFFFFFF"
                               << "10000";
    // A number within the range is not rewritten: the zeros stay here, and so does the hex form
    // below, whereas a step would turn both into plain decimal.
    QTest::newRow("in range stays as typed") << "007"
                                             << "007";
    QTest::newRow("at the maximum") << "10000"
                                    << "10000";
    QTest::newRow("hex in range stays as typed") << "$10"
                                                 << "$10";
    // Empty text reads as the minimum, but that reading is not written into the field. The same
    // goes for the other texts that are no number.
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("not a number stays") << "abc"
                                        << "abc";
    // One more than the largest 32-bit value. It counts as no number, so it is left alone instead
    // of being brought down to 10000.
    QTest::newRow("out of int32 is not a number") << "2147483648"
                                                  << "2147483648";
    QTest::newRow("trailing space is not a number") << "20000 "
                                                    << "20000 ";
    QTest::newRow("two lines are not a number") << "20000\n1"
                                                << "20000\n1";
}

void TestNumberField::leavingBringsIntoRange() {
    QFETCH(QString, text);
    QFETCH(QString, expected);

    FieldPair pair;
    pair.first->setText(text);
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    QTest::keyClick(pair.first, Qt::Key_Tab);
    QVERIFY(pair.second->hasFocus());
    QCOMPARE(pair.first->text(), expected);
}

void TestNumberField::everyWayOfLeavingCounts_data() {
    QTest::addColumn<Leave>("leave");

    QTest::newRow("Tab") << Leave::Tab;
    QTest::newRow("Backtab") << Leave::Backtab;
    QTest::newRow("click into another field") << Leave::ClickOtherField;
    QTest::newRow("press another field's button") << Leave::PressOtherFieldButton;
    // As a screen reader presses it: no mouse, so no focus on click from Qt.
    QTest::newRow("another field's button by click()") << Leave::ClickOtherFieldButton;
    QTest::newRow("setFocus") << Leave::SetFocus;
}

void TestNumberField::everyWayOfLeavingCounts() {
    QFETCH(Leave, leave);

    FieldPair pair;
    pair.first->setText(QStringLiteral("20000"));
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    switch (leave) {
    case Leave::Tab:
        QTest::keyClick(pair.first, Qt::Key_Tab);
        break;
    case Leave::Backtab:
        // Qt reports Shift+Tab as Key_Backtab with Shift held. Going back from the first field
        // wraps round to the second.
        QTest::keyClick(pair.first, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Leave::ClickOtherField:
        // The click goes to the inner text area, the widget that lies under the mouse there.
        QTest::mouseClick(pair.second->textArea(), Qt::LeftButton);
        break;
    case Leave::PressOtherFieldButton:
        QTest::mouseClick(downButton(pair.second), Qt::LeftButton);
        break;
    case Leave::ClickOtherFieldButton:
        // click() sends no mouse event, so the field itself has to take the focus when its button
        // is clicked.
        downButton(pair.second)->click();
        break;
    case Leave::SetFocus:
        pair.second->setFocus();
        break;
    }
    QVERIFY(pair.second->hasFocus());
    QCOMPARE(pair.first->text(), QStringLiteral("10000"));
}

// When another window becomes active the field loses the focus too, but the user has not moved on
// within the form, so the half-finished number must survive both the way out and the way back.
void TestNumberField::otherWindowIsNotLeaving() {
    FieldPair pair;
    pair.first->setText(QStringLiteral("20000"));
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    QWidget other;
    other.resize(100, 50);
    // Placed 20 pixels to the right of the pair's window, so that neither covers the other.
    other.move(pair.window.geometry().topRight() + QPoint(20, 0));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Makes sure the focus was really lost; otherwise the unchanged text would prove nothing.
    QVERIFY(!pair.first->hasFocus());
    QCOMPARE(pair.first->text(), QStringLiteral("20000"));

    QVERIFY(pair.activate());
    // The focus may come back a little after the window becomes active, so it is waited for.
    QVERIFY(QTest::qWaitFor([&pair] { return pair.first->hasFocus(); }));
    QCOMPARE(pair.first->text(), QStringLiteral("20000"));

    // Still the field's own range check, once the focus really leaves.
    QTest::keyClick(pair.first, Qt::Key_Tab);
    QCOMPARE(pair.first->text(), QStringLiteral("10000"));
}

void TestNumberField::modalBoxIsNotLeaving() {
    FieldPair pair;
    pair.first->setText(QStringLiteral("20000"));
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("Bad input"),
                    QMessageBox::Ok, &pair.window);
    bool boxWasActive = false;
    bool fieldLostFocus = false;
    QString textWhileOpen;
    // exec() blocks in its own event loop, so the look at the open box has to run from inside it;
    // a zero timer fires once that loop is running.
    QTimer::singleShot(0, &box, [&] {
        // The box counts as active through its parent's activation, so wait
        // until it is the active window itself.
        if (QTest::qWaitForWindowExposed(&box)) {
            box.activateWindow();
            boxWasActive = QTest::qWaitFor([&box] { return QApplication::activeWindow() == &box; });
        }
        // The findings are stored and checked after exec(). A failing QVERIFY here would return
        // from the lambda alone, before done(), and leave the box open.
        fieldLostFocus = !pair.first->hasFocus();
        textWhileOpen = pair.first->text();
        box.done(QMessageBox::Ok);
    });
    box.exec();

    QVERIFY(boxWasActive);
    QVERIFY(fieldLostFocus);
    QCOMPARE(textWhileOpen, QStringLiteral("20000"));
    QVERIFY(pair.activate());
    QVERIFY(QTest::qWaitFor([&pair] { return pair.first->hasFocus(); }));
    QCOMPARE(pair.first->text(), QStringLiteral("20000"));
}

void TestNumberField::contextMenuIsNotLeaving() {
    FieldPair pair;
    pair.first->setText(QStringLiteral("20000"));
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    const std::unique_ptr<QMenu> menu(pair.first->createStandardContextMenu());
    // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
    menu->popup(pair.first->mapToGlobal(QPoint(4, 4)));
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    // Being exposed is not enough: the menu must be the active popup, or the text would be checked
    // before the menu took over the input.
    QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    QCOMPARE(pair.first->text(), QStringLiteral("20000"));

    menu->close();
    QVERIFY(QTest::qWaitFor([&pair] { return pair.first->hasFocus(); }));
    QCOMPARE(pair.first->text(), QStringLiteral("20000"));
}

void TestNumberField::tabSelectsWholeText_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Tab") << Qt::Key_Tab << Qt::KeyboardModifiers();
    // Wrapped in KeyboardModifiers because the value's type must match the column's type exactly;
    // the bare enumerator has another type.
    QTest::newRow("Shift+Tab") << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestNumberField::tabSelectsWholeText() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    FieldPair pair;
    pair.first->setText(QStringLiteral("12"));
    pair.second->setText(QStringLiteral("345"));
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));

    // With only two fields, Tab and Shift+Tab both lead from the first to the second, so one set
    // of checks serves both rows.
    QTest::keyClick(pair.first, key, modifiers);
    QVERIFY(pair.second->hasFocus());
    QCOMPARE(pair.second->selectedText(), QStringLiteral("345"));
    QCOMPARE(pair.first->text(), QStringLiteral("12"));

    // Typing then replaces the whole number.
    QTest::keyClick(pair.second, '7');
    QCOMPARE(pair.second->text(), QStringLiteral("7"));
}

// The text "5-5 5 12" has 8 characters, so a cursor of 8 is its end. The last row puts the cursor
// in the middle of 10000 digits.
void TestNumberField::selectAllIsReadAtOnce_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");

    // With the cursor at the end, the box's cursor does not move: it only
    // says that its selection changed.
    QTest::newRow("the cursor at the end") << QStringLiteral("5-5 5 12") << 8;
    QTest::newRow("the cursor at the start") << QStringLiteral("5-5 5 12") << 0;
    QTest::newRow("the cursor inside, a stretch shown") << QString(10000, u'5') << 5000;
}

void TestNumberField::selectAllIsReadAtOnce() {
    // The field's own calls, with no event between them and the reading.
    QFETCH(QString, text);
    QFETCH(int, cursor);

    NumberField field;
    field.setText(text);
    // Equal ends make an empty selection, which just places the cursor.
    field.select(cursor, cursor);
    field.selectAll();
    QCOMPARE(field.selectionStart(), 0);
    QCOMPARE(field.selectionEnd(), text.size());
    // Wherever the cursor started, selecting all leaves it at the end of the text.
    QCOMPARE(field.cursorPosition(), text.size());
    QCOMPARE(field.selectedText(), text);
}

namespace {

QImage grabbed(QWidget* widget) {
    // Format_RGB32 makes pixels read as fully opaque, so they can be compared directly with each
    // other and with a colour's rgb().
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of `image` have `colour`.
int pixelsOf(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

} // namespace

void TestNumberField::focusShowsOnTheFrame() {
    // In the default style, as a line edit or a spin box: the focused field's
    // frame is drawn otherwise than the other's, the text the same.
    FieldPair pair;
    // Both fields show the same text, so that the focus is what sets them apart.
    pair.first->setText(QStringLiteral("12"));
    pair.second->setText(QStringLiteral("12"));
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));
    // Puts the cursor at the end with nothing selected, so no highlight shows in the focused
    // field.
    pair.first->select(2, 2);
    const QImage focused = grabbed(pair.first);
    const QImage other = grabbed(pair.second);
    // The loop reads both images at the same coordinates, so their sizes must agree first.
    QCOMPARE(focused.size(), other.size());
    int frameDifferences = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            // Only the outer ring, two pixels wide, is counted. A blinking cursor further in
            // therefore cannot pass for a change of the frame.
            const bool onFrame =
                x < 2 || y < 2 || x >= focused.width() - 2 || y >= focused.height() - 2;
            if (onFrame && focused.pixel(x, y) != other.pixel(x, y))
                ++frameDifferences;
        }
    }
    QVERIFY2(frameDifferences > 20, qPrintable(QString::number(frameDifferences)));
}

void TestNumberField::selectionShowsOnlyWithTheFocus() {
    // As Qt's line edit: a field that has lost the focus draws no selection,
    // and shows it again when the focus comes back.
    FieldPair pair;
    pair.first->setText(QStringLiteral("01234")); // in range: leaving keeps it
    QVERIFY(pair.activate());
    QVERIFY(pair.focus(pair.first));
    pair.first->select(0, 5);
    const QRgb highlight = pair.first->palette().color(QPalette::Highlight).rgb();
    // Only the text area is grabbed, so that a frame drawn in the highlight colour cannot count.
    // The glyphs cover part of the highlight, hence a low threshold instead of an exact number.
    QVERIFY(pixelsOf(grabbed(pair.first->textArea()), highlight) > 20);

    QVERIFY(pair.focus(pair.second));
    QCOMPARE(pair.first->selectionStart(), 0); // still selected, only not shown
    QCOMPARE(pair.first->selectionEnd(), 5);
    // Exactly none: a selection drawn in part would fail as well.
    QCOMPARE(pixelsOf(grabbed(pair.first->textArea()), highlight), 0);

    // The selection must be the one kept from before, drawn again, and not a new one made on the
    // way in.
    QVERIFY(pair.focus(pair.first)); // not by Tab, which would select all anew
    QCOMPARE(pair.first->selectionEnd(), 5);
    QVERIFY(pixelsOf(grabbed(pair.first->textArea()), highlight) > 20);
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestNumberField)
#include "test_number_field.moc"
