#include "application_identity.h"

#include "fonts.h"
#include "icon_pixels.h"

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

void setApplicationFont(const FormLayout& layout) {
    QApplication::setFont(layoutFont(layout.fontFamily, layout.fontHeight));
}

FormLayout setUpApplication() {
    setApplicationIdentity();
    FormLayout layout = layoutForPrimaryScreen();
    setApplicationFont(layout);
    return layout;
}

} // namespace ui
