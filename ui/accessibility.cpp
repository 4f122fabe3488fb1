#include "ui/accessibility.h"

#include "ui/chart_notification.h"
#include "ui/chart_notification_accessible.h"
#include "ui/field/number_field.h"
#include "ui/main_window.h"
#include "ui/main_window_accessible.h"
#include "ui/number_field_accessible.h"

#include <QAccessible>

namespace ui {

namespace {

// Qt asks the most recently installed factory first, once for each class
// from the object's own up to QObject; the first answer wins.
QAccessibleInterface* programWidgets(const QString& /*className*/, QObject* object) {
    if (auto* field = qobject_cast<NumberField*>(object)) {
        return new NumberFieldAccessible(field);
    }
    if (auto* window = qobject_cast<MainWindow*>(object)) {
        return new MainWindowAccessible(window);
    }
    if (auto* notification = qobject_cast<ChartNotification*>(object)) {
        return new ChartNotificationAccessible(notification);
    }
    return nullptr;
}

} // namespace

void installAccessibleInterfaces() {
    // Qt keeps a factory once however often it is installed.
    QAccessible::installFactory(programWidgets);
}

} // namespace ui
