// The field's edit box made late: until it is made the field draws what the
// box would, pixel for pixel, and answers screen readers as it would; and
// what comes before it (a press and the drag after it, a menu, the focus, a
// screen reader's write) goes to the box, made first, as it would with the
// box there from the start. Each window here is held to one whose boxes were
// made at once. Run at device pixel ratios 1 and 2.

#include "tests/support/qtest_try.h"
#include "ui/accessibility.h"
#include "ui/application_identity.h"
#include "ui/field/number_field.h"
#include "ui/main_window.h"
#include "ui/window_layout.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QtTest>

using ui::MainWindow;
using ui::NumberField;

namespace {

bool boxMade(const NumberField* field) {
    return field->findChild<QPlainTextEdit*>() != nullptr;
}

QImage picture(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where two pictures first differ, or an empty string where they do not.
QString difference(const QImage& late, const QImage& made) {
    if (late.size() != made.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(late.width())
            .arg(late.height())
            .arg(made.width())
            .arg(made.height());
    for (int y = 0; y < late.height(); ++y)
        for (int x = 0; x < late.width(); ++x)
            if (late.pixel(x, y) != made.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(late.pixel(x, y), 8, 16)
                    .arg(made.pixel(x, y), 8, 16);
    return {};
}

// The window with every field's box made at once, as before they were late.
void makeBoxes(MainWindow& window) {
    for (NumberField* field : window.fields())
        field->textArea();
}

} // namespace

class TestLateBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstFrameIsTheBoxs_data();
    void firstFrameIsTheBoxs();
    void focusedAsWithTheBox();
    void tabGoesDownTheFields();
    void pressBeforeTheBoxGoesToIt_data();
    void pressBeforeTheBoxGoesToIt();
    void menuBeforeTheBoxIsTheBoxs();
    void pointerShapeAsOverTheBox_data();
    void pointerShapeAsOverTheBox();
    void screenReadersSeeTheSame();
    void writesBeforeTheBoxAreTheBoxs();
};

void TestLateBox::initTestCase() {
    ui::installAccessibleInterfaces();
    // A cursor that does not blink, for pictures of a focused field.
    QApplication::setCursorFlashTime(0);
}

void TestLateBox::firstFrameIsTheBoxs_data() {
    QTest::addColumn<bool>("program");
    // The box's document takes the application's font, not the box's: in
    // Qt's own and in the program's, which is the window's.
    QTest::newRow("Qt's application font") << false;
    QTest::newRow("the program's application font") << true;
}

void TestLateBox::firstFrameIsTheBoxs() {
    QFETCH(bool, program);
    const ui::WindowLayout layout = program ? ui::setUpApplication() : ui::layoutForPrimaryScreen();
    MainWindow late(layout);
    late.show();
    // Painted before the event loop runs again: no box is made yet.
    std::vector<QImage> before;
    for (NumberField* field : late.fields()) {
        QVERIFY(!boxMade(field));
        before.push_back(picture(field));
    }
    const QImage lateWindow = picture(&late);
    QVERIFY(QTest::qWaitForWindowExposed(&late));
    // Made just after the first paint, each field its own.
    for (NumberField* field : late.fields())
        QTRY_VERIFY(boxMade(field));

    MainWindow made(layout);
    makeBoxes(made);
    made.show();
    const QImage madeWindow = picture(&made); // before it is active, as the late one's
    QVERIFY(QTest::qWaitForWindowExposed(&made));
    QCOMPARE(made.devicePixelRatio(), late.devicePixelRatio());
    QCOMPARE(lateWindow.devicePixelRatio(), late.devicePixelRatio());
    QCOMPARE(difference(lateWindow, madeWindow), QString());
    // Unfocused, and with their boxes now made, the late window's fields
    // look as they did before.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    for (std::size_t i = 0; i < before.size(); ++i) {
        NumberField* field = late.fields()[i];
        QVERIFY(!field->hasFocus());
        QCOMPARE(difference(before[i], picture(field)), QString());
        QCOMPARE(difference(before[i], picture(made.fields()[i])), QString());
    }
}

void TestLateBox::focusedAsWithTheBox() {
    // A field gets the focus only with its box: its frame and cursor are the
    // box's own from the first.
    MainWindow late;
    MainWindow made;
    makeBoxes(made);
    std::vector<QImage> pictures;
    for (MainWindow* window : {&late, &made}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        NumberField* third = window->fields()[2];
        QCOMPARE(boxMade(third), window == &made);
        third->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(third->hasFocus());
        QVERIFY(boxMade(third));
        pictures.push_back(picture(third));
        window->hide();
    }
    QCOMPARE(difference(pictures[0], pictures[1]), QString());
}

namespace {

// A field just shown in an active window, not painted yet: without its box
// unless `made`.
struct FreshField {
    QWidget window;
    NumberField* field = nullptr;

    [[nodiscard]] bool show(bool made) {
        window.resize(120, 40);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field = new NumberField(&window);
        field->setGeometry(8, 8, 81, 22);
        if (made)
            field->textArea();
        field->show();
        return boxMade(field) == made;
    }

    // As the pointer does it, through the window: the widget under it
    // takes the press, and the drag and release after it.
    void press(Qt::MouseButton button, QPoint at) {
        QTest::mousePress(window.windowHandle(), button, {}, field->mapTo(&window, at));
    }
    void move(QPoint to) { QTest::mouseMove(window.windowHandle(), field->mapTo(&window, to)); }
    void release(Qt::MouseButton button, QPoint at) {
        QTest::mouseRelease(window.windowHandle(), button, {}, field->mapTo(&window, at));
    }
};

} // namespace

void TestLateBox::tabGoesDownTheFields() {
    // The boxes, made after the fields, do not come into the Tab order.
    std::vector<std::vector<int>> orders;
    for (const bool made : {false, true}) {
        MainWindow window;
        if (made)
            makeBoxes(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        std::vector<int>& order = orders.emplace_back();
        for (int i = 0; i < 7; ++i) {
            const auto& fields = window.fields();
            const auto at = std::find(fields.begin(), fields.end(), QApplication::focusWidget());
            order.push_back(at == fields.end() ? -1 : int(at - fields.begin()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    }
    QCOMPARE(orders[0], orders[1]);
    QCOMPARE(orders[1], (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
}

void TestLateBox::pressBeforeTheBoxGoesToIt_data() {
    QTest::addColumn<int>("dragTo");
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("cursor");
    // Before the "1" of a new field and past it.
    QTest::newRow("a click") << 5 << qsizetype{0} << qsizetype{0};
    QTest::newRow("a drag across the text") << 40 << qsizetype{0} << qsizetype{1};
}

void TestLateBox::pressBeforeTheBoxGoesToIt() {
    QFETCH(int, dragTo);
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, cursor);
    for (const bool made : {true, false}) {
        FreshField fresh;
        QVERIFY(fresh.show(made));
        const QPoint start(5, 11);
        const QPoint end(dragTo, 11);
        fresh.press(Qt::LeftButton, start);
        QVERIFY(boxMade(fresh.field));
        QVERIFY(fresh.field->hasFocus());
        fresh.move(end);
        fresh.release(Qt::LeftButton, end);
        QCOMPARE(fresh.field->text(), QStringLiteral("1"));
        const qsizetype other = fresh.field->selectionStart() == fresh.field->cursorPosition()
                                    ? fresh.field->selectionEnd()
                                    : fresh.field->selectionStart();
        QCOMPARE(other, anchor);
        QCOMPARE(fresh.field->cursorPosition(), cursor);
        // The press is over: a move with no button is the box's own again.
        fresh.move(start);
        QCOMPARE(fresh.field->cursorPosition(), cursor);
    }
}

void TestLateBox::menuBeforeTheBoxIsTheBoxs() {
    for (const bool made : {false, true}) {
        FreshField fresh;
        QVERIFY(fresh.show(made));
        const QPoint at(5, 11);
        fresh.press(Qt::RightButton, at);
        fresh.release(Qt::RightButton, at);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QCOMPARE(menu->actions().size() > 5, true); // the box's menu: undo, redo, cut...
        menu->close();
    }
}

void TestLateBox::pointerShapeAsOverTheBox_data() {
    QTest::addColumn<QString>("next");
    QTest::newRow("onto the text") << "text";
    QTest::newRow("onto a button") << "button";
    QTest::newRow("over the field") << "move";
    QTest::newRow("off the field") << "leave";
}

void TestLateBox::pointerShapeAsOverTheBox() {
    // Qt gives the pointer the shape of the widget it comes onto, and sees
    // it come onto another only as it moves: onto the field, where the box
    // was not yet, the field wears the shape of the box's part now under it
    // (the I-beam) until the pointer moves on.
    QFETCH(QString, next);
    FreshField fresh;
    QVERIFY(fresh.show(false));
    NumberField* field = fresh.field;
    const auto enter = [&](QWidget* widget, QPointF at) {
        QEnterEvent event(at, widget->mapTo(widget->window(), at), widget->mapToGlobal(at));
        QCoreApplication::sendEvent(widget, &event);
    };
    enter(field, QPointF(20, 11));
    QVERIFY(boxMade(field));
    QCOMPARE(field->cursor().shape(), Qt::IBeamCursor);
    QCOMPARE(field->textArea()->cursor().shape(), Qt::IBeamCursor);
    if (next == QLatin1String("text")) {
        enter(field->textArea(), QPointF(5, 5));
    } else if (next == QLatin1String("button")) {
        enter(field->findChild<QWidget*>(QStringLiteral("upButton")), QPointF(2, 2));
    } else if (next == QLatin1String("move")) {
        QMouseEvent move(QEvent::MouseMove, QPointF(1, 11),
                         field->mapTo(&fresh.window, QPointF(1, 11)),
                         field->mapToGlobal(QPointF(1, 11)), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(field, &move);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(field, &leave);
    }
    QVERIFY(!field->testAttribute(Qt::WA_SetCursor));
    QVERIFY(!field->hasMouseTracking());

    // Onto the frame, the field's own shape.
    FreshField frame;
    QVERIFY(frame.show(false));
    enter(frame.field, QPointF(0, 11));
    QVERIFY(boxMade(frame.field));
    QVERIFY(!frame.field->testAttribute(Qt::WA_SetCursor));
}

void TestLateBox::screenReadersSeeTheSame() {
    NumberField late;
    late.setAccessibleFieldName(QStringLiteral("Значение 2"));
    NumberField made;
    made.setAccessibleFieldName(QStringLiteral("Значение 2"));
    made.textArea();
    const auto answers = [](NumberField& field) {
        QAccessibleInterface* spin = QAccessible::queryAccessibleInterface(&field);
        QAccessibleTextInterface* text = spin->textInterface();
        return QStringList{spin->text(QAccessible::Name),
                           QString::number(spin->role()),
                           spin->text(QAccessible::Value),
                           spin->valueInterface()->currentValue().toString(),
                           text->text(0, text->characterCount()),
                           QString::number(text->cursorPosition()),
                           QString::number(spin->state().editable),
                           QString::number(spin->childCount())};
    };
    const QStringList before = answers(late);
    QVERIFY(!boxMade(&late));
    QCOMPARE(before, answers(made));
    // A question about where the text is drawn makes the box.
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&late)->textInterface();
    const QRect lateRect = text->characterRect(0);
    QVERIFY(boxMade(&late));
    QCOMPARE(
        lateRect.size(),
        QAccessible::queryAccessibleInterface(&made)->textInterface()->characterRect(0).size());
    QCOMPARE(answers(late), before);
}

void TestLateBox::writesBeforeTheBoxAreTheBoxs() {
    NumberField late;
    NumberField made;
    made.textArea();
    QSignalSpy lateValues(&late, &NumberField::valueChanged);
    QSignalSpy madeValues(&made, &NumberField::valueChanged);
    for (NumberField* field : {&late, &made}) {
        auto* editable = QAccessible::queryAccessibleInterface(field)->editableTextInterface();
        editable->insertText(0, QStringLiteral("2"));
    }
    QVERIFY(boxMade(&late));
    QCOMPARE(late.text(), made.text());
    QCOMPARE(late.cursorPosition(), made.cursorPosition());
    QCOMPARE(lateValues.count(), madeValues.count());
    QCOMPARE(lateValues.count(), 1);
}

QTEST_MAIN(TestLateBox)
#include "test_late_box.moc"
