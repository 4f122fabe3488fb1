#include "ui/application_identity.h"

#include "ui/accessibility.h"
#include "ui/fonts.h"
#include "ui/icon_pixels.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace ui {

void setApplicationIdentity() {
    // The pixels are wrapped, not copied; fromImage() copies them.
    const QImage icon(IconGreys, IconSize, IconSize, IconSize, QImage::Format_Grayscale8);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.fivecharts.FiveCharts"));
}

void setApplicationFont(const WindowLayout& layout) {
    QApplication::setFont(layoutFont(layout.fontFamily, layout.fontHeight));
}

WindowLayout setUpApplication() {
    setApplicationIdentity();
    installAccessibleInterfaces();
    WindowLayout layout = layoutForPrimaryScreen();
    setApplicationFont(layout);
    return layout;
}

} // namespace ui
