#include "ui/main_window_accessible.h"

#include "ui/chart_notification.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace ui {

MainWindowAccessible::MainWindowAccessible(QAbstractScrollArea* window)
    : QAccessibleWidget(window, QAccessible::Window) {}

QList<QObject*> MainWindowAccessible::parts() const {
    auto* window = static_cast<QAbstractScrollArea*>(widget());
    QList<QObject*> result{window->viewport()};
    // The charts' notification, over the chart area and drawn nowhere.
    if (auto* notification =
            window->findChild<ChartNotification*>(QString(), Qt::FindDirectChildrenOnly)) {
        result.append(notification);
    }
    // A scroll bar sits in a container of the scroll area's own; the
    // container is the child, and only while its bar is shown.
    for (QScrollBar* bar : {window->horizontalScrollBar(), window->verticalScrollBar()}) {
        if (bar != nullptr && bar->isVisible() && bar->parentWidget() != nullptr) {
            result.append(bar->parentWidget());
        }
    }
    return result;
}

int MainWindowAccessible::childCount() const {
    return static_cast<int>(parts().size());
}

QAccessibleInterface* MainWindowAccessible::child(int index) const {
    const QList<QObject*> list = parts();
    if (index < 0 || index >= list.size()) {
        return nullptr;
    }
    return QAccessible::queryAccessibleInterface(list.at(index));
}

int MainWindowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr) {
        return -1;
    }
    return static_cast<int>(parts().indexOf(child->object()));
}

} // namespace ui
