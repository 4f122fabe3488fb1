/*
 * Drives a DrawButton with simulated mouse and key input and counts its clicked signals, then
 * checks how it paints itself. The input tests build a fresh Scene, wait until it is ready and
 * only then attach the spy, so that it counts nothing but the input under test. The mouse test is
 * driven by a table that pairs a gesture with the clicks it must give. The painting test needs no
 * window: it grabs a button that is never shown and compares pixels of the raised and pressed
 * states.
 */
#include "ui/draw_button.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using ui::DrawButton;

namespace {

// The ways the user may handle the button with the mouse.
enum class Gesture {
    LeftClick,
    LeftReleasedOutside,
    RightClick,
    MiddleClick,
    DoubleClickEvents, // press, release, double-click press, release sent to the button
    DoubleClickWindow, // two quick clicks from the window system
};

// A shown, active window with a text field that holds the keyboard focus
// and the draw button below it, as in the program's window.
struct Scene {
    // Must stay the first member: the two initialisers below take its address as parent. As their
    // parent it also deletes both widgets, so they need no delete of their own.
    QWidget window;
    QLineEdit* field = new QLineEdit(QStringLiteral("12.5"), &window);
    DrawButton* button = new DrawButton(&window);

    Scene() {
        window.resize(240, 120);
        field->setGeometry(10, 10, 120, 24);
        button->setGeometry(10, 50, 81, 25);
        button->setText(QStringLiteral("Построить"));
        window.show();
        window.activateWindow();
        field->setFocus();
    }

    // Activation and focus arrive through events after the constructor has returned, so a test
    // must wait here before sending input. Gives false if either wait times out.
    bool ready() {
        return QTest::qWaitForWindowActive(&window) &&
               QTest::qWaitFor([this] { return field->hasFocus(); });
    }

    QWindow* handle() const { return window.windowHandle(); }
    // In window coordinates, which input sent through handle() needs: for the geometry above it is
    // (50, 62), while the button's own rect() has its centre at (40, 12).
    QPoint onButton() const { return button->geometry().center(); }
};

} // namespace

class TestDrawButton : public QObject {
    Q_OBJECT

private slots:
    void mouseGestures_data();
    void mouseGestures();
    void keyboardNeverClicks();
    void paintsRaisedAndPressedPanel();
};

void TestDrawButton::mouseGestures_data() {
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("clicks");

    QTest::newRow("left press and release over it") << Gesture::LeftClick << 1;
    QTest::newRow("left released outside") << Gesture::LeftReleasedOutside << 0;
    QTest::newRow("right button") << Gesture::RightClick << 0;
    QTest::newRow("middle button") << Gesture::MiddleClick << 0;
    QTest::newRow("double click as button events") << Gesture::DoubleClickEvents << 2;
    QTest::newRow("double click from the window system") << Gesture::DoubleClickWindow << 2;
}

void TestDrawButton::mouseGestures() {
    QFETCH(Gesture, gesture);
    QFETCH(int, clicks);

    Scene scene;
    QVERIFY(scene.ready());
    QSignalSpy clicked(scene.button, &DrawButton::clicked);
    const QPoint at = scene.onButton();

    switch (gesture) {
    case Gesture::LeftClick:
        QTest::mouseClick(scene.handle(), Qt::LeftButton, {}, at);
        break;
    case Gesture::LeftReleasedOutside: {
        // The button covers x 10 to 90 and y 50 to 74, so this point misses it but is still inside
        // the 240 x 120 window.
        const QPoint outside(200, 100);
        QTest::mousePress(scene.handle(), Qt::LeftButton, {}, at);
        QTest::mouseMove(scene.handle(), outside);
        QTest::mouseRelease(scene.handle(), Qt::LeftButton, {}, outside);
        break;
    }
    case Gesture::RightClick:
        QTest::mouseClick(scene.handle(), Qt::RightButton, {}, at);
        break;
    case Gesture::MiddleClick:
        QTest::mouseClick(scene.handle(), Qt::MiddleButton, {}, at);
        break;
    case Gesture::DoubleClickEvents: {
        const QPoint local = scene.button->rect().center();
        QTest::mousePress(scene.button, Qt::LeftButton, {}, local);
        QTest::mouseRelease(scene.button, Qt::LeftButton, {}, local);
        // Sent to a widget, this is a lone double-click event without a release, hence the
        // separate release below. It stands for the second press, so the two press and release
        // pairs make the 2 clicks in the table.
        QTest::mouseDClick(scene.button, Qt::LeftButton, {}, local);
        QTest::mouseRelease(scene.button, Qt::LeftButton, {}, local);
        break;
    }
    case Gesture::DoubleClickWindow:
        QTest::mouseDClick(scene.handle(), Qt::LeftButton, {}, at);
        break;
    }

    QCOMPARE(clicked.count(), clicks);
    // A release that went unnoticed would leave the button drawn as pressed even where the click
    // count is right.
    QVERIFY(!scene.button->isDown());
    // Whatever the mouse did, the user's caret stays in the field.
    QVERIFY(scene.field->hasFocus());
    QVERIFY(!scene.button->hasFocus());
    QCOMPARE(scene.field->text(), QStringLiteral("12.5"));
}

void TestDrawButton::keyboardNeverClicks() {
    Scene scene;
    // A mnemonic in the caption and a forced focus are the two ways a
    // QAbstractButton would otherwise answer the keyboard.
    scene.button->setText(QStringLiteral("&Draw"));
    QVERIFY(scene.ready());
    QSignalSpy clicked(scene.button, &DrawButton::clicked);

    // Alt+D is the shortcut that the caption "&Draw" would normally register.
    QTest::keyClick(scene.handle(), Qt::Key_D, Qt::AltModifier);

    scene.button->setFocus();
    QTest::keyClick(scene.button, Qt::Key_Space);
    QTest::keyClick(scene.button, Qt::Key_Return);
    QTest::keyClick(scene.button, Qt::Key_Enter);
    // A keyboard click is animated: it lands 100 ms later.
    QTest::qWait(250);

    QCOMPARE(clicked.count(), 0);
}

void TestDrawButton::paintsRaisedAndPressedPanel() {
    DrawButton button;
    button.resize(81, 25);
    button.setText(QStringLiteral("Построить"));
    // Fixed colours keep the checks independent of the desktop theme: the caption search looks for
    // exact black, and the edges are judged against a mid-grey panel.
    QPalette colours = button.palette();
    colours.setColor(QPalette::ButtonText, Qt::black);
    colours.setColor(QPalette::Button, QColor(192, 192, 192));
    button.setPalette(colours);

    auto lightness = [](const QImage& image, int x, int y) {
        return image.pixelColor(x, y).lightness();
    };
    auto hasCaptionPixels = [](const QImage& image) {
        // The margins keep dark border lines from passing as text: at 81 x 25 the search covers x
        // 10 to 70 and y 5 to 19.
        for (int y = 5; y < image.height() - 5; ++y) {
            for (int x = 10; x < image.width() - 10; ++x) {
                if (image.pixelColor(x, y) == Qt::black) {
                    return true;
                }
            }
        }
        return false;
    };

    const QImage raised = button.grab().toImage();
    const int right = raised.width() - 1;
    const int bottom = raised.height() - 1;
    // The pixels compared lie one in from the corners, (1, 1) and (79, 23) when the grab is 81 x
    // 25. A raised panel is lighter at the top left, and a pressed one reverses this.
    QVERIFY(lightness(raised, 1, 1) > lightness(raised, right - 1, bottom - 1));
    QVERIFY(hasCaptionPixels(raised));

    button.setDown(true);
    const QImage pressed = button.grab().toImage();
    QVERIFY(lightness(pressed, 1, 1) < lightness(pressed, right - 1, bottom - 1));
    QVERIFY(hasCaptionPixels(pressed));
}

QTEST_MAIN(TestDrawButton)
#include "test_draw_button.moc"
