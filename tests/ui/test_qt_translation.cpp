// Qt's own words in the user's language, and the window left to right in
// every language: the fields' context menus and what a screen reader is told
// of the actions, for a locale without a translation (C), Russian and Hebrew,
// whose translation would turn Qt's layout direction round.

#include "ui/application_identity.h"
#include "ui/draw_button.h"
#include "ui/field/number_field.h"
#include "ui/main_window.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// What a user of each locale reads: the field's menu, top to bottom, without
// the shortcuts, and the descriptions of the button's and the field's actions.
struct QtWords {
    QStringList menu;
    QString press;
    QString increase;
};

QtWords wordsOf(const QString& locale) {
    if (locale == QStringLiteral("ru_RU"))
        return {{QStringLiteral("&Отменить действие"), QStringLiteral("&Повторить действие"),
                 QStringLiteral("&Вырезать"), QStringLiteral("&Копировать"),
                 QStringLiteral("В&ставить"), QStringLiteral("Удалить"),
                 QStringLiteral("Выделить всё")},
                QStringLiteral("Выполнить действие"),
                QStringLiteral("Увеличить значение")};
    if (locale == QStringLiteral("he_IL"))
        return {{QStringLiteral("&בטל"), QStringLiteral("בצע &שוב"), QStringLiteral("&גזור"),
                 QStringLiteral("הע&תק"), QStringLiteral("ה&דבק"), QStringLiteral("מחק"),
                 QStringLiteral("בחר הכל")},
                QStringLiteral("מתניע את הפעולה"),
                QStringLiteral("מגביר את הערך")};
    return {{QStringLiteral("&Undo"), QStringLiteral("&Redo"), QStringLiteral("Cu&t"),
             QStringLiteral("&Copy"), QStringLiteral("&Paste"), QStringLiteral("Delete"),
             QStringLiteral("Select All")},
            QStringLiteral("Triggers the action"),
            QStringLiteral("Increase the value")};
}

QStringList menuWords(const QMenu& menu) {
    QStringList words;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator())
            words.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    return words;
}

QString actionDescription(QObject* object, const QString& action) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    if (accessible == nullptr || accessible->actionInterface() == nullptr)
        return QStringLiteral("(no actions)");
    return accessible->actionInterface()->localizedActionDescription(action);
}

// The program's start-up, up to its window, and what a user of `locale`
// would then read.
void checkWindowSpeaks(const QString& locale) {
    const ui::WindowLayout layout = ui::setUpApplication();
    ui::MainWindow window(layout);
    const QtWords expected = wordsOf(locale);

    ui::NumberField* field = window.fields()[0];
    const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    QCOMPARE(menuWords(*menu), expected.menu);
    QCOMPARE(actionDescription(window.drawButton(), QAccessibleActionInterface::pressAction()),
             expected.press);
    QCOMPARE(actionDescription(field, QAccessibleActionInterface::increaseAction()),
             expected.increase);

    // Left to right throughout, as the fixed positions are drawn for.
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
    for (const QWidget* widget : window.findChildren<QWidget*>())
        QVERIFY2(widget->layoutDirection() == Qt::LeftToRight,
                 qPrintable(QStringLiteral("%1 is right to left")
                                .arg(QString::fromLatin1(widget->metaObject()->className()))));
    QCOMPARE(menu->layoutDirection(), Qt::LeftToRight);
}

} // namespace

class TestQtTranslation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void qtWordsInTheLocalesLanguage_data();
    void qtWordsInTheLocalesLanguage();
    void userLocaleAtStartUp();
};

void TestQtTranslation::init() {
    // As a fresh application has it: Qt's direction follows its translation.
    QGuiApplication::setLayoutDirection(Qt::LayoutDirectionAuto);
}

void TestQtTranslation::cleanup() {
    QLocale::setDefault(QLocale::system());
}

void TestQtTranslation::qtWordsInTheLocalesLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << QStringLiteral("C");
    QTest::newRow("ru_RU") << QStringLiteral("ru_RU");
    QTest::newRow("he_IL") << QStringLiteral("he_IL");
}

void TestQtTranslation::qtWordsInTheLocalesLanguage() {
    QFETCH(QString, locale);
    if (locale != QStringLiteral("C")) {
        const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                             QStringLiteral("/qtbase_%1.qm").arg(locale.left(2));
        QVERIFY2(QFile::exists(file),
                 qPrintable(file + QStringLiteral(" is missing (Debian: qt6-translations-l10n)")));
    }
    // The locale the program reads at start-up is QLocale(): the system's,
    // from LC_ALL, LC_MESSAGES or LANG, unless a default is set.
    QLocale::setDefault(QLocale(locale));
    checkWindowSpeaks(locale);
}

// With no default set, as the program starts: under the suite's C.UTF-8 and,
// as its own entry, under ru_RU.UTF-8 (tests/ui/CMakeLists.txt).
void TestQtTranslation::userLocaleAtStartUp() {
    checkWindowSpeaks(QLocale::system().name());
}

QTEST_MAIN(TestQtTranslation)
#include "test_qt_translation.moc"
