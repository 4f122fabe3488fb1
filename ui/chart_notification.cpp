#include "ui/chart_notification.h"

#include <QAccessible>
#include <QWidget>

namespace ui {

ChartNotification::ChartNotification(QWidget* chartArea, QObject* parent)
    : QObject(parent)
    , m_chartArea(chartArea) {}

void ChartNotification::chartsDrawn(const QRect& drawn) {
    m_drawn = drawn;
    // A notification speaks as it appears: one already shown goes first, so
    // that every press that draws is heard, the same charts again included.
    if (m_shown) {
        m_shown = false;
        QAccessibleEvent hidden(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }
    // The name is the new description: a screen reader's cache of it goes.
    // Shown first, so that the name is already the description when the
    // change is sent: Qt 6.8's AT-SPI bridge sends the name with the event,
    // and libatspi caches what it sends (a hidden notification's empty name
    // would have Orca hear only "notification" from then on).
    m_shown = true;
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

QString ChartNotification::text() const {
    return m_chartArea ? m_chartArea->accessibleDescription() : QString();
}

QRect ChartNotification::screenRect() const {
    if (!m_chartArea || !m_shown) {
        return {};
    }
    const QRect visible = m_drawn & m_chartArea->rect();
    return QRect(m_chartArea->mapToGlobal(visible.topLeft()), visible.size());
}

} // namespace ui
