#include "ui/application_identity.h"

#include "ui/accessibility.h"
#include "ui/fonts.h"
#include "ui/icon_pixels.h"
#include "ui/qt_translation.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace ui {

void setApplicationIdentity() {
    // Every size, so that a window manager or task bar takes the one drawn
    // for its size rather than scaling one. The pixels are wrapped, not
    // copied; fromImage() copies them.
    QIcon icon;
    for (const IconPixels& pixels : iconPixels()) {
        const QImage image(pixels.greys, pixels.size, pixels.size, pixels.size,
                           QImage::Format_Grayscale8);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.fivecharts.FiveCharts"));
}

void setApplicationFont(const WindowLayout& layout) {
    QApplication::setFont(layoutFont(layout.fontFamily, layout.fontHeight));
}

WindowLayout setUpApplication() {
    // Before any widget is made: each takes the application's direction.
    installQtTranslation();
    setApplicationIdentity();
    installAccessibleInterfaces();
    WindowLayout layout = layoutForPrimaryScreen();
    setApplicationFont(layout);
    return layout;
}

} // namespace ui
