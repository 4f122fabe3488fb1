#include "application_identity.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

namespace ui {

void setApplicationIdentity() {
    // Read as the PNG it is: left to guess the format, Qt first loads every
    // image format plugin to ask it, which costs start-up a millisecond.
    QFile iconFile(QStringLiteral(":/fivecharts/fivecharts.png"));
    iconFile.open(QIODevice::ReadOnly);
    QImageReader icon(&iconFile, "png");
    icon.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.fivecharts.FiveCharts"));
}

} // namespace ui
