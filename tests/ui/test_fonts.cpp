// The faces the window and its controls really get on machines whose
// fontconfig would give the names they ask for other faces. ctest runs this
// program twice, with FONTCONFIG_FILE set to a machine of other aliases
// (tests/ui/other_font_aliases.conf) and to one with faces of those very
// names installed (tests/ui/fonts_named_as_asked.conf.in): the pinned faces
// hold on both, so the window looks the same whatever the machine's fonts.

#include "ui/application_identity.h"
#include "ui/field/number_field.h"
#include "ui/draw_button.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QtTest>

using ui::MainWindow;

namespace {

enum class Part { Application, Window, Field, Button };

QString resolvedFamily(const QFont& font) {
    return QFontInfo(font).family();
}

} // namespace

class TestFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pinnedFacesHold_data();
    void pinnedFacesHold();
};

void TestFonts::initTestCase() {
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE")) {
        QSKIP("run through ctest, which gives it a fontconfig set-up of its own");
    }
    // Left to fontconfig, the requested names now become other faces than the
    // pinned ones: the pins are what keeps them.
    QFont times(QStringLiteral("Times New Roman"));
    times.setPixelSize(16);
    QVERIFY2(resolvedFamily(times) != QLatin1String("Liberation Serif"),
             qPrintable(resolvedFamily(times)));
    QFont msSans(QStringLiteral("MS Sans Serif"));
    msSans.setPixelSize(11);
    QVERIFY2(resolvedFamily(msSans) != QLatin1String("DejaVu Sans"),
             qPrintable(resolvedFamily(msSans)));
}

void TestFonts::pinnedFacesHold_data() {
    QTest::addColumn<Part>("part");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    // The application's font is what the error box and context menus use.
    QTest::newRow("application") << Part::Application << "DejaVu Sans" << 11;
    QTest::newRow("window") << Part::Window << "DejaVu Sans" << 11;
    QTest::newRow("field") << Part::Field << "DejaVu Sans" << 11;
    QTest::newRow("button") << Part::Button << "Liberation Serif" << 16;
}

void TestFonts::pinnedFacesHold() {
    QFETCH(Part, part);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);

    // As the program starts: the application's set-up, then the window.
    MainWindow window(ui::setUpApplication());
    QFont font;
    switch (part) {
    case Part::Application:
        font = QApplication::font();
        break;
    case Part::Window:
        font = window.font();
        break;
    case Part::Field:
        font = window.fields()[0]->font();
        break;
    case Part::Button:
        font = window.drawButton()->font();
        break;
    }
    QCOMPARE(resolvedFamily(font), family);
    QCOMPARE(QFontInfo(font).pixelSize(), pixelSize);
}

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
