#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace ui {

// The charts as a screen reader meets them after a press: an object of their
// own, drawn nowhere, that says what the charts show and appears anew each
// time they are drawn. Qt 6.4 has no event that has a screen reader announce
// a text; Orca speaks an object of the notification role as it appears, and
// leaves the focus where it was, so the field keeps the focus and a press
// still reads it as typed. While shown it covers the charts, so flat review
// finds it where they are.
//
// It keeps no text of its own: what it says is the chart area's accessible
// description, which the window rewrites for every press that draws.
class ChartNotification : public QObject {
    Q_OBJECT

public:
    // chartArea: the widget the charts are drawn on; parent: the window,
    // whose accessible children it is listed among.
    explicit ChartNotification(QWidget* chartArea, QObject* parent = nullptr);

    // The charts have been drawn anew over `drawn` (in chart-area pixels):
    // the notification disappears and appears again, which Orca speaks.
    void chartsDrawn(const QRect& drawn);

    // Hidden until the first press draws: before it there is nothing to read.
    bool isShown() const { return m_shown; }
    // The charts' description.
    QString text() const;
    // Where the charts are drawn, on the screen and within the chart area.
    QRect screenRect() const;

private:
    QPointer<QWidget> m_chartArea;
    QRect m_drawn;
    bool m_shown = false;
};

} // namespace ui
