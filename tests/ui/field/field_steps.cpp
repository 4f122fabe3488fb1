/*
 * Turns a step's text into key, mouse, menu or screen reader input for a widget. Both act()
 * overloads go through actOn() and differ only in the widgets and functions they pass, so field
 * and reference box get the same input. The prefixes are tried in order: typing, menu and reader
 * first, then anything else with a colon as a mouse step, and the rest as a key.
 */
#include "tests/ui/field/field_steps.h"

#include "ui/field/number_field.h"

#include <QAccessible>
#include <QMenu>
#include <QPlainTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace fieldtest {

namespace {

// `edit` takes the keys, `area` the mouse, `cursor` gives where the cursor
// is drawn in `area`, and `menu` makes the context menu.
void actOn(QWidget* edit, QWidget* area, const std::function<QRect()>& cursor,
           const std::function<QMenu*()>& menu, const QString& action) {
    // Everything after the first colon, so "t:a:b" types "a:b".
    const QString argument = action.section(u':', 1);
    if (action.startsWith(QLatin1String("t:"))) {
        QTest::keyClicks(edit, argument);
        return;
    }
    if (action.startsWith(QLatin1String("menu:"))) {
        // Made afresh for each step, so its commands are enabled or not by the state at this
        // moment.
        const std::unique_ptr<QMenu> shown(menu());
        QAction* command = shown->findChild<QAction*>(argument);
        // A failed check here leaves only this function; the caller must look for the failure
        // itself if it is to stop.
        QVERIFY2(command != nullptr, qPrintable(action));
        // A disabled command makes the step do nothing, and is no failure.
        if (command->isEnabled())
            command->trigger();
        return;
    }
    if (action.startsWith(QLatin1String("reader:"))) {
        QAccessibleEditableTextInterface* reader =
            QAccessible::queryAccessibleInterface(edit)->editableTextInterface();
        QVERIFY2(reader != nullptr, qPrintable(action));
        // The text is all that follows the second comma, so "reader:0,2,1,5" replaces 0..2 with
        // "1,5".
        reader->replaceText(argument.section(u',', 0, 0).toInt(),
                            argument.section(u',', 1, 1).toInt(), argument.section(u',', 2));
        return;
    }
    if (action.contains(u':')) {
        QString kind = action.section(u':', 0, 0);
        // Worked out before the click, as the click may move the cursor. A negative number goes
        // left.
        QPoint at = cursor().center() + QPoint(argument.toInt(), 0);
        // The suffix is cut off so that the rest names the button action: "clickat:12" becomes
        // "click" at x 12, still level with the cursor.
        if (kind.endsWith(QLatin1String("at"))) { // at a place of the area, not the cursor's
            kind.chop(2);
            at.setX(argument.toInt());
        } else if (kind.endsWith(QLatin1String("below"))) { // at the area's bottom row
            kind.chop(5);
            at = QPoint(argument.toInt(), area->height() - 1);
        }
        if (kind == QLatin1String("click") || kind == QLatin1String("shiftclick")) {
            QTest::mouseClick(area, Qt::LeftButton,
                              kind == QLatin1String("click") ? Qt::NoModifier : Qt::ShiftModifier,
                              at);
        } else if (kind == QLatin1String("middle")) {
            QTest::mouseClick(area, Qt::MiddleButton, {}, at);
        } else {
            // A triple click is a double click followed at once by a click in the same place.
            QTest::mouseDClick(area, Qt::LeftButton, {}, at);
            if (kind == QLatin1String("tclick"))
                QTest::mouseClick(area, Qt::LeftButton, {}, at);
        }
        return;
    }
    const QKeyCombination combination = QKeySequence(action)[0];
    const Qt::Key key = combination.key();
    QString text;
    // Key events carry text besides the key, and it is made here: Ctrl+A gives character 1, Ctrl+Z
    // 26. A key with no character, such as an arrow, keeps the text empty.
    if (key == Qt::Key_Backspace && combination.keyboardModifiers() == Qt::NoModifier)
        text = QStringLiteral("\b");
    else if (key == Qt::Key_Delete && combination.keyboardModifiers() == Qt::NoModifier)
        text = QStringLiteral("\x7f");
    else if (key >= Qt::Key_A && key <= Qt::Key_Z &&
             combination.keyboardModifiers().testFlag(Qt::ControlModifier))
        text = QChar(key - Qt::Key_A + 1); // a control character, with Ctrl
    else if (const char ascii = QTest::keyToAscii(key); ascii != 0)
        text = QChar(ascii); // a digit, a sign, Return's "\r", Escape's character
    QTest::sendKeyEvent(QTest::Click, edit, key, text, combination.keyboardModifiers());
}

} // namespace

void act(ui::NumberField* field, const QString& action) {
    QWidget* area = field->textArea();
    // Clicks are made in the text area's coordinates, but the cursor comes in the field's. With
    // the area at (3, 2) in the field, the rectangle moves by (-3, -2).
    actOn(
        field, area,
        [field, area] { return field->cursorRect().translated(area->mapFrom(field, QPoint())); },
        [field] { return field->createStandardContextMenu(); }, action);
}

void act(QPlainTextEdit* edit, const QString& action) {
    actOn(
        edit, edit->viewport(), [edit] { return edit->cursorRect(); },
        [edit] { return edit->createStandardContextMenu(); }, action);
}

// The copies are joined with nothing between them, so this suits the text inside one step: "12"
// three times is "121212".
QString times(const QString& step, int count) {
    return step.repeated(count);
}

} // namespace fieldtest
