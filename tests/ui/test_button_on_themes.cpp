// The draw button on light and dark themes: its caption and face keep their
// own colours, so the button looks the same and its caption stays readable
// (a contrast of at least 4.5:1) whatever palette the desktop hands Qt.

#include "ui/draw_button.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Relative luminance and contrast ratio as the WCAG define them.
double luminance(const QColor& colour) {
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette themePalette(const QColor& face, const QColor& text, const QColor& window) {
    QPalette palette(face, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, window);
    return palette;
}

QImage buttonImage(const ui::MainWindow& window) {
    return window.drawButton()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestButtonOnThemes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sameReadableButtonOnEveryTheme_data();
    void sameReadableButtonOnEveryTheme();

private:
    QPalette m_startPalette;
    QImage m_reference; // the button under the platform's own palette
};

void TestButtonOnThemes::initTestCase() {
    m_startPalette = QApplication::palette();
    const ui::MainWindow window;
    m_reference = buttonImage(window);
}

void TestButtonOnThemes::cleanup() {
    QApplication::setPalette(m_startPalette);
}

void TestButtonOnThemes::sameReadableButtonOnEveryTheme_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("windowFirst"); // the theme changes while the window is open

    const struct {
        const char* name;
        QPalette palette;
    } themes[] = {
        // Fusion's dark look, as a dark desktop theme gives it to Qt.
        {"dark Fusion",
         themePalette(QColor(0x42, 0x42, 0x45), Qt::white, QColor(0x2a, 0x2a, 0x2d))},
        {"black high contrast", themePalette(Qt::black, Qt::white, Qt::black)},
        {"white high contrast", themePalette(Qt::white, Qt::black, Qt::white)},
        {"dark blue buttons",
         themePalette(QColor(0x1c, 0x3f, 0x7a), Qt::white, QColor(0xe0, 0xe0, 0xe0))},
    };
    QTest::newRow("the platform's own") << QApplication::palette() << false;
    for (const auto& theme : themes) {
        QTest::addRow("%s, window opened on it", theme.name) << theme.palette << false;
        QTest::addRow("%s, switched to while open", theme.name) << theme.palette << true;
    }
}

void TestButtonOnThemes::sameReadableButtonOnEveryTheme() {
    QFETCH(QPalette, palette);
    QFETCH(bool, windowFirst);

    std::unique_ptr<ui::MainWindow> window;
    if (windowFirst) {
        window = std::make_unique<ui::MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QApplication::setPalette(palette);
    if (!windowFirst) {
        window = std::make_unique<ui::MainWindow>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    QCoreApplication::processEvents();
    // Under the new palette indeed: the window's own face follows the theme.
    QCOMPARE(window->viewport()->palette().color(QPalette::Button),
             palette.color(QPalette::Button));
    const QImage image = buttonImage(*window);

    // The face inside the bevel, and the caption's ink: the pixel that
    // stands out most from the face.
    const QColor face = image.pixelColor(4, image.height() / 2);
    QColor ink = face;
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (contrast(pixel, face) > contrast(ink, face)) {
                ink = pixel;
            }
        }
    }
    QVERIFY2(contrast(ink, face) >= 4.5, qPrintable(QStringLiteral("caption %1 on face %2: %3:1")
                                                        .arg(ink.name(), face.name())
                                                        .arg(contrast(ink, face), 0, 'f', 1)));
    QCOMPARE(image, m_reference);
}

QTEST_MAIN(TestButtonOnThemes)
#include "test_button_on_themes.moc"
