#include "ui/error_report.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

QMessageBox* shownMessageBox() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// What the test saw of the open box, taken while it was up.
struct OpenBox {
    bool seen = false;
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> buttons;
    bool okIsTheButton = false;
    Qt::WindowModality modality = Qt::NonModal;
    bool activeModalIsTheBox = false;
    bool modalWindowIsTheBox = false;
};

} // namespace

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
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(field->hasFocus());

    OpenBox seen;
    QTimer probe;
    probe.setInterval(10);
    connect(&probe, &QTimer::timeout, &window, [&] {
        QMessageBox* box = shownMessageBox();
        if (!box) {
            return;
        }
        probe.stop();
        seen.seen = true;
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        seen.buttons = box->buttons();
        seen.okIsTheButton = seen.buttons.size() == 1 && box->button(QMessageBox::Ok) != nullptr;
        seen.modality = box->windowModality();
        seen.activeModalIsTheBox = QApplication::activeModalWidget() == box;
        seen.modalWindowIsTheBox = QGuiApplication::modalWindow() == box->windowHandle();
        // The user tries the blocked window: neither a click nor typing may
        // reach it while the box is up.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, other->geometry().center());
        QTest::keyClick(window.windowHandle(), Qt::Key_7);
        box->button(QMessageBox::Ok)->click();
    });
    probe.start();
    // Should the box never show up, end the test instead of hanging.
    QTimer::singleShot(10000, &window, [] {
        if (QMessageBox* box = shownMessageBox()) {
            box->close();
        }
    });

    ui::showErrorReport(&window, QStringLiteral("Floating point division by zero"));

    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("Floating point division by zero."));
    QCOMPARE(seen.title, QStringLiteral("test_error_report"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons.size(), 1);
    QVERIFY(seen.okIsTheButton);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QVERIFY(seen.activeModalIsTheBox);
    QVERIFY(seen.modalWindowIsTheBox);
    QCOMPARE(otherClicked.count(), 0);

    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(field->hasFocus());
    QCOMPARE(field->text(), QStringLiteral("0"));
}

QTEST_MAIN(TestErrorReport)
#include "test_error_report.moc"
