#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;

namespace ui {

// What assistive technology sees of the main window: a frame named by the
// window's title, holding the client area (named as the chart area, which
// also holds the controls), the charts' notification (see
// ChartNotification) and whichever scroll bars are showing. Without it
// the window would pass for a filler, as any scroll area does.
class MainWindowAccessible : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(QAbstractScrollArea* window);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QObject*> parts() const;
};

} // namespace ui
