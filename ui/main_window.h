#pragma once

#include "canvas/canvas_surface.h"
#include "charts/chart_figures.h"
#include "ui/window_layout.h"

#include <QAbstractScrollArea>

#include <array>

namespace ui {

class ChartNotification;
class DrawButton;
class NumberField;

// The program's one window: five numeric fields down the right-hand side,
// the button "Построить" below them, and a client area on which a press of
// the button draws the three charts of the five values.
//
// The client area is the scroll area's viewport. When it is made smaller
// than the controls need, scroll bars appear and the controls scroll; the
// charts keep their client-area positions. The charts are kept in the canvas
// layer, so they stay on the window through exposes and resizes until the
// next press clears them.
class MainWindow : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Lays the window out for the screen it opens on.
    explicit MainWindow(QWidget* parent = nullptr);
    // Lays the window out as given (tests fit layouts to screens of their own).
    explicit MainWindow(const WindowLayout& layout, QWidget* parent = nullptr);
    ~MainWindow() override;

    QSize sizeHint() const override;

    // The five fields, top to bottom; a press reads value i from field i.
    const std::array<NumberField*, 5>& fields() const { return m_fields; }
    DrawButton* drawButton() const { return m_drawButton; }

    const charts::ChartFigures& figures() const { return m_figures; }
    const canvas::CanvasSurface& canvas() const { return m_canvas; }
    const WindowLayout& windowLayout() const { return m_layout; }

    // Reads the five fields, computes the chart figures and draws the charts.
    // An arithmetic failure throws charts::ArithmeticError before anything is
    // drawn.
    void computeAndDrawCharts();

public slots:
    // What a press of the button does: computeAndDrawCharts(), with an
    // arithmetic failure shown in the error box instead of thrown.
    void drawCharts();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void placeControls();
    void updateScrollBars();
    void fitOuterSize();

    WindowLayout m_layout;
    charts::ChartFigures m_figures;
    canvas::CanvasSurface m_canvas;
    std::array<NumberField*, 5> m_fields{};
    DrawButton* m_drawButton = nullptr;
    ChartNotification* m_chartNotification = nullptr;
    bool m_outerSizeFitted = false;
};

} // namespace ui
