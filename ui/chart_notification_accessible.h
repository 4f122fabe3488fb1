#pragma once

#include <QAccessibleObject>

namespace ui {

class ChartNotification;

// What assistive technology sees of the ChartNotification: a notification
// over the charts, named by their description, invisible until the first
// press draws. A leaf, among the window's children after the chart area.
class ChartNotificationAccessible : public QAccessibleObject {
public:
    explicit ChartNotificationAccessible(ChartNotification* notification);

    QAccessibleInterface* parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }

    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;
    QRect rect() const override;

private:
    ChartNotification* notification() const;
};

} // namespace ui
