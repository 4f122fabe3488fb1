// qt_words CONTEXT SOURCE [CONTEXT SOURCE...]: prints, one a line, the word
// Qt's own catalogue for the system's locale (qtbase_<locale>, from Qt's
// translations folder) gives each SOURCE text of Qt's in CONTEXT, or the
// SOURCE itself where there is none, as a Qt program that loads that
// catalogue shows it: QPlatformTheme OK is the OK button of a message box.
// For the screen reader test, which hears the program's standard buttons.

#include <QByteArray>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: qt_words CONTEXT SOURCE [CONTEXT SOURCE...]\n");
        return 2;
    }
    const QCoreApplication application(argc, argv);
    QTranslator translator;
    // No catalogue (the C locale, or none installed) leaves Qt's own words.
    if (translator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&translator);
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray word = QCoreApplication::translate(argv[i], argv[i + 1]).toUtf8();
        std::printf("%s\n", word.constData());
    }
    return 0;
}
