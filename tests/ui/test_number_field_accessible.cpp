// A numeric field as assistive technology sees it through Qt: a spin button
// whose value is what a press reads, set as stepping sets it, with its text
// readable and editable and its two buttons as its only children. Text
// written into a field without the window's focus is brought into range at
// once, so that only the focused field holds a number a press would refuse.

#include "ui/accessibility.h"
#include "ui/field/number_field.h"
#include "ui/main_window.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QtTest>

#include <limits>

using ui::NumberField;

namespace {

// Checks the accessibility interface of NumberField by calling it as a screen reader would and
// looking at the field's text afterwards. initTestCase() has to install the interfaces first;
// after that each test builds its own field or window. Three ways of writing are told apart:
// setText() writes as given, the value interface clamps to 1..10000, and the editable text
// interface clamps if the field lacks its window's focus. Qt owns the interfaces returned here, so
// callers must not delete them.
QAccessibleInterface* accessibleOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class TestNumberFieldAccessible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void isASpinButtonWithItsButtonsAsChildren();
    void valueIsWhatAPressReads_data();
    void valueIsWhatAPressReads();
    void settingTheValueWritesItAsSteppingDoes_data();
    void settingTheValueWritesItAsSteppingDoes();
    void textCanBeReadAndEdited();
    void textAttributesNameTheFont();
    void textWrittenWithoutTheFocusIsBroughtIntoRange_data();
    void textWrittenWithoutTheFocusIsBroughtIntoRange();
};

// Runs once, before any test asks for an interface. Qt keeps the interface it first makes for an
// object, so installing later would not change it.
void TestNumberFieldAccessible::initTestCase() {
    ui::installAccessibleInterfaces();
}

void TestNumberFieldAccessible::isASpinButtonWithItsButtonsAsChildren() {
    NumberField field;
    field.setAccessibleFieldName(QStringLiteral("Значение 3"));
    QAccessibleInterface* spin = accessibleOf(&field);
    QVERIFY(spin != nullptr);
    QCOMPARE(spin->role(), QAccessible::SpinBox);
    QCOMPARE(spin->text(QAccessible::Name), QStringLiteral("Значение 3"));
    QVERIFY(spin->state().editable);
    QVERIFY(!spin->state().multiLine);
    QVERIFY(spin->valueInterface() != nullptr);
    QVERIFY(spin->textInterface() != nullptr);
    QVERIFY(spin->editableTextInterface() != nullptr);

    QCOMPARE(spin->childCount(), 2);
    // Child 0 is the up button and child 1 the down button, each named from the field's own name.
    const QString names[] = {QStringLiteral("Значение 3: увеличить"),
                             QStringLiteral("Значение 3: уменьшить")};
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* button = spin->child(i);
        QVERIFY(button != nullptr);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), names[i]);
        QCOMPARE(button->parent(), spin);
        QCOMPARE(spin->indexOfChild(button), i);
    }

    // The buttons' Press steps the field.
    spin->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A fresh field counts as 1, so one press up gives 2. Of the two presses down that follow, the
    // first gives 1 and the second is held at the minimum.
    QCOMPARE(field.text(), QStringLiteral("2"));
    spin->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    spin->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(field.text(), QStringLiteral("1"));
}

// The rows show the reading rules: leading blanks and a $ for hexadecimal are accepted ($1F is 16
// + 15 = 31), a number outside 1..10000 is passed on unchanged, and text that is no whole number,
// even an empty one, counts as the minimum 1.
void TestNumberFieldAccessible::valueIsWhatAPressReads_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("a number in range") << QStringLiteral("250") << 250;
    QTest::newRow("past the maximum, unclamped") << QStringLiteral("20000") << 20000;
    QTest::newRow("below the minimum, unclamped") << QStringLiteral("-4") << -4;
    QTest::newRow("hexadecimal") << QStringLiteral("  $1F") << 31;
    QTest::newRow("no number reads as the minimum") << QStringLiteral("12.5") << 1;
    QTest::newRow("empty") << QString() << 1;
}

void TestNumberFieldAccessible::valueIsWhatAPressReads() {
    QFETCH(QString, text);
    QFETCH(int, value);

    NumberField field;
    field.setText(text);
    QAccessibleValueInterface* spin = accessibleOf(&field)->valueInterface();
    QCOMPARE(spin->currentValue().toInt(), value);
    QCOMPARE(spin->minimumValue().toInt(), 1);
    QCOMPARE(spin->maximumValue().toInt(), 10000);
    QCOMPARE(spin->minimumStepSize().toInt(), 1);
}

void TestNumberFieldAccessible::settingTheValueWritesItAsSteppingDoes_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("in range") << QVariant(42) << QStringLiteral("42");
    QTest::newRow("past the maximum") << QVariant(20000) << QStringLiteral("10000");
    QTest::newRow("below the minimum") << QVariant(0) << QStringLiteral("1");
    // 1e300 fits no int, so it must be clamped while still a double; converting it first would be
    // undefined behaviour.
    QTest::newRow("far past 32 bits") << QVariant(1e300) << QStringLiteral("10000");
    QTest::newRow("far below 32 bits") << QVariant(-1e300) << QStringLiteral("1");
    QTest::newRow("infinity") << QVariant(infinity) << QStringLiteral("10000");
    QTest::newRow("a fraction rounds") << QVariant(2.6) << QStringLiteral("3");
    // Nothing to write: the text stays as it was.
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN())
                                  << QStringLiteral("abc");
    QTest::newRow("not numeric") << QVariant(QStringLiteral("five")) << QStringLiteral("abc");
}

void TestNumberFieldAccessible::settingTheValueWritesItAsSteppingDoes() {
    QFETCH(QVariant, value);
    QFETCH(QString, text);

    NumberField field;
    // Starting from text that no write could produce shows whether a write took place. A starting
    // 1 would look the same as a value clamped to the minimum.
    field.setText(QStringLiteral("abc"));
    accessibleOf(&field)->valueInterface()->setCurrentValue(value);
    QCOMPARE(field.text(), text);
}

void TestNumberFieldAccessible::textCanBeReadAndEdited() {
    NumberField field;
    // The field with the focus, where text is written as given.
    field.setFocus();
    field.setText(QStringLiteral("123"));
    QAccessibleInterface* spin = accessibleOf(&field);
    QAccessibleTextInterface* text = spin->textInterface();
    QAccessibleEditableTextInterface* editable = spin->editableTextInterface();

    QCOMPARE(text->characterCount(), 3);
    QCOMPARE(text->text(0, 3), QStringLiteral("123"));
    QCOMPARE(text->text(1, -1), QStringLiteral("23"));
    QCOMPARE(text->cursorPosition(), 3); // setText leaves the caret at the end

    // The first argument is the number of the selection, the other two its range with the end left
    // out: 1 to 3 covers the second and third characters.
    text->setSelection(0, 1, 3);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 3);
    QCOMPARE(field.selectedText(), QStringLiteral("23"));
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);

    // Edits land in the field's text, and the value reads them as a press.
    editable->insertText(3, QStringLiteral("4"));
    QCOMPARE(field.text(), QStringLiteral("1234"));
    editable->deleteText(0, 1);
    QCOMPARE(field.text(), QStringLiteral("234"));
    editable->replaceText(0, text->characterCount(), QStringLiteral("20000"));
    QCOMPARE(field.text(), QStringLiteral("20000"));
    // Not clamped to 10000 because the field has the focus; the same edit without it would leave
    // 10000.
    QCOMPARE(spin->valueInterface()->currentValue().toInt(), 20000);
    // Offsets past the text are held to it.
    editable->insertText(99, QStringLiteral("7"));
    // 99 is taken as 5, the length of 20000, so the 7 is appended.
    QCOMPARE(field.text(), QStringLiteral("200007"));
}

void TestNumberFieldAccessible::textAttributesNameTheFont() {
    // As Qt's own text box names its font to a screen reader, the size in
    // points as the screen has it.
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels leaves the font without a point size, so the reported one has to be worked
    // out from the resolution.
    font.setPixelSize(11);
    NumberField field;
    field.setFont(font);
    field.setText(QStringLiteral("123"));
    QPlainTextEdit reference;
    reference.setFont(font);
    reference.setPlainText(QStringLiteral("123"));
    // Asks for the attributes at offset 1 and turns the answer, name:value pairs split by
    // semicolons, into a map, together with the start and end of the text they hold for. Only the
    // first colon separates, so a value may contain more.
    const auto attributesOf = [](QWidget* widget) {
        int start = -1;
        int end = -1;
        const QString attributes =
            QAccessible::queryAccessibleInterface(widget)->textInterface()->attributes(1, &start,
                                                                                       &end);
        QMap<QString, QString> result;
        for (const QString& pair : attributes.split(u';', Qt::SkipEmptyParts))
            result.insert(pair.section(u':', 0, 0), pair.section(u':', 1));
        return std::pair(result, std::pair(start, end));
    };
    const auto [ours, run] = attributesOf(&field);
    const auto [qts, qtRun] = attributesOf(&reference);
    for (const char* name :
         {"font-family", "font-weight", "font-style", "text-position", "text-align"})
        QCOMPARE(ours.value(QLatin1String(name)), qts.value(QLatin1String(name)));
    // 72 points make an inch: at 96 dots per inch 11 pixels are 8.25 points, written as 8.25pt.
    const double points = 11 * 72.0 / field.logicalDpiY();
    QCOMPARE(ours.value(QStringLiteral("font-size")),
             QString::number(points, 'g', 4) + QStringLiteral("pt"));
    QCOMPARE(run, std::pair(0, 3)); // one run, the whole text
}

// A row replaces start..stop of the text before, stop left out, in the field with that index.
// Equal start and stop make it an insertion.
void TestNumberFieldAccessible::textWrittenWithoutTheFocusIsBroughtIntoRange_data() {
    QTest::addColumn<int>("field"); // the window's first field has the focus
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("start"); // written over start..stop with `written`
    QTest::addColumn<int>("stop");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("after");

    // -2000000000 still fits in 32 bits, so it is read as a number and clamped.
    QTest::newRow("whole text, far below") << 4 << "1" << 0 << 1 << "-2000000000"
                                           << "1";
    QTest::newRow("whole text, far above") << 1 << "1" << 0 << 1 << "2000000000"
                                           << "10000";
    QTest::newRow("whole text, just above") << 2 << "7" << 0 << 1 << "10001"
                                            << "10000";
    QTest::newRow("whole text, zero") << 3 << "7" << 0 << 1 << "0"
                                      << "1";
    QTest::newRow("deleted, then written") << 4 << "" << 0 << 0 << "-5"
                                           << "1";
    // The whole resulting text is judged, not the part written: 5000 with a 0 at its end is 50000,
    // held to 10000.
    QTest::newRow("a digit making it too big") << 4 << "5000" << 4 << 4 << "0"
                                               << "10000";
    QTest::newRow("a sign making it negative") << 4 << "12" << 0 << 0 << "-"
                                               << "1";
    // Text that is no number reads as 1 and stays, as leaving the field leaves it.
    QTest::newRow("past 32 bits") << 4 << "1" << 0 << 0 << "-2000000000"
                                  << "-20000000001";
    QTest::newRow("no number") << 4 << "1" << 0 << 1 << "abc"
                               << "abc";
    QTest::newRow("in range") << 4 << "1" << 1 << 1 << "5"
                              << "15";
    // The focused field is written as given, as typing would write it.
    QTest::newRow("focused field") << 0 << "1" << 0 << 1 << "-2000000000"
                                   << "-2000000000";
}

void TestNumberFieldAccessible::textWrittenWithoutTheFocusIsBroughtIntoRange() {
    QFETCH(int, field);
    QFETCH(QString, before);
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(QString, written);
    QFETCH(QString, after);

    // The window is never shown, so the focus is asked of the window itself, which knows it
    // without being active; QApplication::focusWidget() would not report a field here.
    ui::MainWindow window;
    NumberField* target = window.fields()[static_cast<std::size_t>(field)];
    QCOMPARE(window.focusWidget(), window.fields()[0]);
    // setText() does not clamp, so the edit starts from exactly the row's text.
    target->setText(before);
    // The target neither gains nor loses the focus here, so the clamping that comes with leaving a
    // field cannot be what corrects the text.
    accessibleOf(target)->editableTextInterface()->replaceText(start, stop, written);
    QCOMPARE(target->text(), after);
    QCOMPARE(window.focusWidget(), window.fields()[0]); // the focus stays
}

QTEST_MAIN(TestNumberFieldAccessible)
#include "test_number_field_accessible.moc"
