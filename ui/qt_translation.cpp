#include "ui/qt_translation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

namespace {

const QString TranslatorName = QStringLiteral("qtbase translation");

} // namespace

void installQtTranslation(const QLocale& locale) {
    // Pinned before the translation comes: installing one makes Qt work the
    // direction out again from it, unless it was set.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);

    QCoreApplication* application = QCoreApplication::instance();
    if (auto* earlier = application->findChild<QTranslator*>(TranslatorName,
                                                             Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(earlier);
        delete earlier;
    }
    auto* translator = new QTranslator(application);
    translator->setObjectName(TranslatorName);
    // Tries the locale's UI languages in turn (ru_RU, then ru); the file is
    // mapped, not read.
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace ui
