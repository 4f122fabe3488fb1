#include "tests/support/qtest_try.h"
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
    void desktopEntry();
    void iconInEverySize();
    void smallIconsDrawnForTheirSize_data();
    void smallIconsDrawnForTheirSize();
    void oneFaceThroughout_data();
    void oneFaceThroughout();
};

namespace {

// The sizes the hicolor theme gets, smallest first, and the PNG it gets in
// each: what `cmake --install` and the package install.
const QList<int> installedSizes{FIVECHARTS_ICON_SIZES};

QImage installedIcon(int size) {
    return QImage(QStringLiteral(FIVECHARTS_ICON_PNG_PATTERN).arg(size))
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestApplicationIdentity::desktopEntry() {
    ui::setApplicationIdentity();
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.fivecharts.FiveCharts"));
}

void TestApplicationIdentity::iconInEverySize() {
    ui::setApplicationIdentity();
    QList<QSize> sizes;
    QList<QSize> earlySizes;
    for (int size : installedSizes) {
        sizes.append(QSize(size, size));
        if (size <= 48)
            earlySizes.append(QSize(size, size));
    }
    // What title bars and task bars draw is there as the window maps; the
    // large sizes follow its first paint.
    QCOMPARE(QApplication::windowIcon().availableSizes(), earlySizes);
    QWidget window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every size goes to the window manager (_NET_WM_ICON), so none is scaled
    // from another.
    QTRY_COMPARE(QApplication::windowIcon().availableSizes(), sizes);
    QCOMPARE(window.windowIcon().availableSizes(), sizes);
    const QIcon icon = QApplication::windowIcon();
    // The window shows the very pixels the desktop's icon theme gets.
    for (int size : installedSizes) {
        const QImage installed = installedIcon(size);
        QVERIFY2(!installed.isNull(), qPrintable(QStringLiteral("no PNG of %1 pixels").arg(size)));
        const QImage shown =
            icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(shown == installed,
                 qPrintable(QStringLiteral("the %1-pixel icon differs").arg(size)));
    }
}

void TestApplicationIdentity::smallIconsDrawnForTheirSize_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("24") << 24;
}

// Scaled down from a larger drawing, a line one pixel wide turns into rows
// of grey: the small sizes are drawn pixel by pixel, in black and white only.
void TestApplicationIdentity::smallIconsDrawnForTheirSize() {
    QFETCH(int, size);
    QVERIFY(installedSizes.contains(size));
    const QImage icon = installedIcon(size);
    QCOMPARE(icon.size(), QSize(size, size));
    int black = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            QVERIFY2(pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255),
                     qPrintable(QStringLiteral("grey at %1, %2").arg(x).arg(y)));
            black += pixel == qRgb(0, 0, 0) ? 1 : 0;
        }
    }
    // A drawing, neither empty nor filled in.
    QVERIFY(black > size * 2);
    QVERIFY(black < size * size / 2);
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
