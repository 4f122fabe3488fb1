#include "application_identity.h"

#include "fonts.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace ui {

namespace {

#include "resources/fivecharts.xpm"

} // namespace

void setApplicationIdentity() {
    // An XPM is read by QImage itself; a PNG would go through QImageReader,
    // which first opens every image format plugin on the machine to ask it,
    // at a cost of half a millisecond of start-up.
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(QImage(fivecharts_xpm))));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.fivecharts.FiveCharts"));
}

void setApplicationFont(const FormLayout& layout) {
    QApplication::setFont(layoutFont(layout.fontFamily, layout.fontHeight));
}

} // namespace ui
