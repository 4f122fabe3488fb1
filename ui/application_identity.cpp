#include "ui/application_identity.h"

#include "ui/accessibility.h"
#include "ui/fonts.h"
#include "ui/icon_pixels.h"
#include "ui/qt_translation.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <limits>

namespace ui {

namespace {

// The sizes a title bar or a task bar draws as the window maps. The larger
// ones, for window switchers and docks, are most of the icon's pixels (the
// 256-pixel one alone is 256 kB of the 360 kB _NET_WM_ICON property): they
// follow the first paint, so that start-up neither converts them nor sends
// them to the window system before the window is on the screen.
constexpr int LargestEarlySize = 48;

// The icon in every size up to `largest`, so that a window manager or task
// bar takes the one drawn for its size rather than scaling one. The pixels
// are wrapped, not copied; fromImage() copies them.
QIcon iconUpTo(int largest) {
    QIcon icon;
    for (const IconPixels& pixels : iconPixels()) {
        if (pixels.size > largest)
            break;
        const QImage image(pixels.greys, pixels.size, pixels.size, pixels.size,
                           QImage::Format_Grayscale8);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Gives the application its icon in every size once the first of its
// widgets has been painted, and then leaves. An application-wide filter: the
// window's own widget may get no Paint event when its children cover it.
class WholeIconAfterFirstPaint final : public QObject {
public:
    explicit WholeIconAfterFirstPaint(QObject* parent = nullptr)
        : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !m_done) {
            m_done = true;
            // After this paint and its flush to the window system.
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(applicationIcon());
                qApp->removeEventFilter(this);
                deleteLater();
            });
        }
        return false;
    }

private:
    bool m_done = false;
};

} // namespace

QIcon applicationIcon() {
    return iconUpTo(std::numeric_limits<int>::max());
}

void setApplicationIdentity() {
    QApplication::setWindowIcon(iconUpTo(LargestEarlySize));
    qApp->installEventFilter(new WholeIconAfterFirstPaint(qApp));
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
