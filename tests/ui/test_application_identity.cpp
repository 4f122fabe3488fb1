#include "ui/application_identity.h"
#include "ui/field/number_field.h"
#include "ui/draw_button.h"
#include "ui/main_window.h"
#include "ui/window_layout.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>

class TestApplicationIdentity : public QObject {
    Q_OBJECT

private slots:
    void iconAndDesktopEntry();
    void oneFaceThroughout_data();
    void oneFaceThroughout();
};

void TestApplicationIdentity::iconAndDesktopEntry() {
    ui::setApplicationIdentity();
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    // The window shows the very pixels the desktop entry installs.
    const QImage shown = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage installed =
        QImage(QStringLiteral(FIVECHARTS_ICON_PNG)).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!installed.isNull());
    QCOMPARE(shown, installed);
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.fivecharts.FiveCharts"));
}

void TestApplicationIdentity::oneFaceThroughout_data() {
    QTest::addColumn<int>("pixelsPerInch");
    QTest::addColumn<int>("pixelSize");

    QTest::newRow("96 dpi") << 96 << 11;
    QTest::newRow("120 dpi") << 120 << 14;
    QTest::newRow("144 dpi") << 144 << 17;
}

void TestApplicationIdentity::oneFaceThroughout() {
    QFETCH(int, pixelsPerInch);
    QFETCH(int, pixelSize);
    const ui::WindowLayout layout =
        ui::fittedLayout(pixelsPerInch, [](const QString& /*family*/, int height) {
            return height == -11 ? 13 : 16;
        });

    ui::setApplicationFont(layout);
    const QFont font = QApplication::font();
    QCOMPARE(font.families().value(0), QStringLiteral("DejaVu Sans"));
    QCOMPARE(font.pixelSize(), pixelSize);

    // Everything but the button, which has its own face, speaks in it: the
    // window, each field's text, the error box and a context menu. A widget
    // in another font would make start-up load a further face.
    ui::MainWindow window(layout);
    QCOMPARE(window.font(), font);
    for (const ui::NumberField* field : window.fields()) {
        QCOMPARE(field->font(), font);
        QCOMPARE(field->textArea()->font(), font); // what its text is drawn in
    }
    QVERIFY(window.drawButton()->font() != font);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), QStringLiteral("m"));
    QCOMPARE(box.font(), font);
    QMenu menu;
    QCOMPARE(menu.font(), font);
}

QTEST_MAIN(TestApplicationIdentity)
#include "test_application_identity.moc"
