// What the field's key table (field_key_table.h) answers for keys as they
// arrive, modifiers and all: Backspace with Shift or from the keypad is the
// box's as it is without, with Alt still Backspace to undo but not the box's
// while it holds a stretch, with Ctrl a command; Delete merges as a run;
// typing is typing; a motion is found with its target; the page keys keep
// their column; Copy, Select All and a modifier alone leave the view.

#include "ui/field/field_key_table.h"

#include <QKeyEvent>
#include <QtTest>

using ui::FieldKey;
using ui::FieldText;
namespace fieldkeys = ui::fieldkeys;

Q_DECLARE_METATYPE(FieldText::Edit)

class TestFieldKeyTable : public QObject {
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
};

void TestFieldKeyTable::answers_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<FieldText::Edit>("history");
    QTest::addColumn<bool>("boxMayTake");
    QTest::addColumn<bool>("moves");         // a motion worked out on the whole text
    QTest::addColumn<bool>("forgetsColumn"); // of the page keys
    QTest::addColumn<bool>("bringsIntoView");

    using E = FieldText::Edit;
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const QString bs = QStringLiteral("\b");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << none << bs << E::Backspace << true
                               << false << true << true;
    QTest::newRow("Shift+Backspace")
        << int(Qt::Key_Backspace) << shift << bs << E::Backspace << true << false << true << true;
    QTest::newRow("Backspace on the keypad") << int(Qt::Key_Backspace) << int(Qt::KeypadModifier)
                                             << bs << E::Backspace << true << false << true << true;
    QTest::newRow("Alt+Backspace") << int(Qt::Key_Backspace) << int(Qt::AltModifier) << bs
                                   << E::Backspace << false << false << true << true;
    QTest::newRow("Ctrl+Backspace")
        << int(Qt::Key_Backspace) << ctrl << bs << E::Command << true << false << true << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << QStringLiteral("\x7f") << E::Delete
                            << true << false << true << true;
    QTest::newRow("a digit") << int(Qt::Key_5) << none << QStringLiteral("5") << E::Typing << false
                             << false << true << true;
    QTest::newRow("Shift+End") << int(Qt::Key_End) << shift << QString() << E::Command << true
                               << true << true << true;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << QString() << E::Command << true << false
                           << true << true;
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << none << QString() << E::Command << false
                               << false << false << true;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << QStringLiteral("\x03") << E::Command
                            << true << false << false << false;
    QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << QStringLiteral("\x01") << E::Command
                            << false << false << true << false;
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << shift << QString() << E::Command << false
                                 << false << false << false;
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << QStringLiteral("\x1a") << E::Command
                            << false << false << true << true;
}

void TestFieldKeyTable::answers() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(FieldText::Edit, history);
    QFETCH(bool, boxMayTake);
    QFETCH(bool, moves);
    QFETCH(bool, forgetsColumn);
    QFETCH(bool, bringsIntoView);

    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(fieldkeys::historySource(event), history);
    QCOMPARE(fieldkeys::boxMayTake(event), boxMayTake);
    QCOMPARE(fieldkeys::motion(event) != nullptr, moves);
    QCOMPARE(fieldkeys::forgetsPageColumn(event), forgetsColumn);
    QCOMPARE(fieldkeys::bringsCursorIntoView(event), bringsIntoView);
}

QTEST_MAIN(TestFieldKeyTable)
#include "test_field_key_table.moc"
