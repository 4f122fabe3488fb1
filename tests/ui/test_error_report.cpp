/*
 * Checks how a program path becomes an error title, and how the error box treats the window under
 * it. The title cases are a table run through one comparison. The box test sets up an active
 * window with a focused field, then hands the watcher what to do while the box is up, before the
 * call that shows it. Once that call returns, the watcher's record is compared, then the window's
 * own state.
 */
#include "tests/support/message_box_watcher.h"
#include "tests/support/qtest_try.h"
#include "ui/error_report.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestErrorReport : public QObject {
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
    void showsModalBoxAndReturnsToTheField();
};

void TestErrorReport::applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain name") << QStringLiteral("/usr/bin/fivecharts")
                                << QStringLiteral("fivecharts");
    QTest::newRow("cut at the first full stop")
        << QStringLiteral("/x/My.Prog.exe") << QStringLiteral("My");
    // The first letter stays as it is and only the rest is lowered: ABC gives Abc, while
    // fiveCharts gives fivecharts.
    QTest::newRow("rest lowered") << QStringLiteral("/x/ABC") << QStringLiteral("Abc");
    QTest::newRow("mixed case") << QStringLiteral("/x/fiveCharts") << QStringLiteral("fivecharts");
    QTest::newRow("small first letter kept")
        << QStringLiteral("/x/éCOLE.bin") << QStringLiteral("école");
    QTest::newRow("capital first letter kept")
        << QStringLiteral("/x/ÉCOLE.bin") << QStringLiteral("École");
    QTest::newRow("cyrillic") << QStringLiteral("/x/ГРАФИК.exe") << QStringLiteral("График");
    QTest::newRow("greek") << QStringLiteral("/x/ΣΟΦΙΑ") << QStringLiteral("Σοφια");
    // Two UTF-16 units per letter: the first letter must come out whole.
    QTest::newRow("outside the BMP")
        << QStringLiteral("/x/\U00010400\U00010400") << QStringLiteral("\U00010400\U00010428");
    // The folder goes before the cut; cutting the whole path at its first full stop would end
    // inside dir.d.
    QTest::newRow("full stop in the folder only")
        << QStringLiteral("/x/dir.d/Prog") << QStringLiteral("Prog");
    QTest::newRow("no folder") << QStringLiteral("Prog.EXE") << QStringLiteral("Prog");
    QTest::newRow("starts with a full stop") << QStringLiteral("/x/.Hidden") << QStringLiteral("");
    QTest::newRow("single letter") << QStringLiteral("/x/Q.bin") << QStringLiteral("Q");
    QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
}

void TestErrorReport::applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ui::applicationTitle(path), title);
}

void TestErrorReport::showsModalBoxAndReturnsToTheField() {
    QWidget window;
    window.resize(300, 120);
    auto* field = new QLineEdit(QStringLiteral("0"), &window);
    field->setGeometry(10, 10, 120, 24);
    auto* other = new QPushButton(QStringLiteral("Other"), &window);
    other->setGeometry(10, 50, 81, 25);
    QSignalSpy otherClicked(other, &QPushButton::clicked);
    window.show();
    window.activateWindow();
    field->setFocus();
    // A widget has the focus only while its window is active, so both are awaited before the box
    // takes them away.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(field->hasFocus());

    // The user tries the blocked window while the box is up: neither a
    // click nor typing may reach it.
    MessageBoxWatcher watcher;
    watcher.setWhileOpen([&](QMessageBox*) {
        // Sent to the window handle, the events pass Qt's modal blocking as real input does. The
        // button's geometry is relative to the window, so its centre, (50, 62), serves as the
        // click position.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, other->geometry().center());
        QTest::keyClick(window.windowHandle(), Qt::Key_7);
    });

    ui::showErrorReport(&window, QStringLiteral("Floating point division by zero"));

    QCOMPARE(watcher.boxes().size(), 1);
    // A failed size comparison leaves the test, so front() has a box to return.
    const SeenBox& seen = watcher.boxes().front();
    // The message was passed without its full stop; the box adds it.
    QCOMPARE(seen.text, QStringLiteral("Floating point division by zero."));
    QCOMPARE(seen.title, QStringLiteral("test_error_report"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, 1);
    QVERIFY(seen.okIsTheButton);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(seen.activeModal);
    QVERIFY(seen.modalWindow);
    QCOMPARE(otherClicked.count(), 0);

    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(field->hasFocus());
    // A 7 that got through would have changed this text.
    QCOMPARE(field->text(), QStringLiteral("0"));
}

QTEST_MAIN(TestErrorReport)
#include "test_error_report.moc"
