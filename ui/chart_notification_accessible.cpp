#include "ui/chart_notification_accessible.h"

#include "ui/chart_notification.h"

namespace ui {

ChartNotificationAccessible::ChartNotificationAccessible(ChartNotification* notification)
    : QAccessibleObject(notification) {}

ChartNotification* ChartNotificationAccessible::notification() const {
    return static_cast<ChartNotification*>(object());
}

QAccessibleInterface* ChartNotificationAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(notification()->parent());
}

QString ChartNotificationAccessible::text(QAccessible::Text type) const {
    // The description is the name, not the description: Orca speaks a
    // notification's name whatever its settings, its description only where
    // descriptions are spoken.
    if (type == QAccessible::Name && notification()->isShown()) {
        return notification()->text();
    }
    return {};
}

QAccessible::State ChartNotificationAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    state.invisible = !notification()->isShown();
    return state;
}

QRect ChartNotificationAccessible::rect() const {
    return notification()->screenRect();
}

} // namespace ui
