#pragma once

#include "canvas_surface.h"
#include "chart_figures.h"
#include "form_layout.h"

#include <QAbstractScrollArea>

namespace ui {

class TSpeedButton;
class TSpinEdit;

// The program's one window: five numeric fields down the right-hand side,
// the button "Построить" below them, and a client area on which a press of
// the button draws the three charts of the five values.
//
// The client area is the scroll area's viewport. When it is made smaller
// than the controls need, scroll bars appear and the controls scroll; the
// charts keep their client-area positions. The charts are kept in the canvas
// layer, so they stay on the window through exposes and resizes until the
// next press clears them.
class TForm1 : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Lays the window out for the screen it opens on.
    explicit TForm1(QWidget* parent = nullptr);
    // Lays the window out as given (tests fit layouts to screens of their own).
    explicit TForm1(const FormLayout& layout, QWidget* parent = nullptr);
    ~TForm1() override;

    QSize sizeHint() const override;

    // Reads the five fields, computes the chart figures and draws the charts.
    // An arithmetic failure throws charts::ArithmeticError before anything is
    // drawn; a press of the button reports it in a message box instead.
    void SpeedButton1Click();

    const charts::ChartFigures& figures() const { return Figures; }
    const CanvasSurface& canvas() const { return Canvas; }
    const FormLayout& formLayout() const { return Layout; }

    // The controls, in the order the form declares them.
    TSpinEdit* SpinEdit2 = nullptr;
    TSpinEdit* SpinEdit3 = nullptr;
    TSpinEdit* SpinEdit4 = nullptr;
    TSpinEdit* SpinEdit5 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpinEdit* SpinEdit1 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void pressButton();
    void placeControls();
    void updateScrollBars();
    void fitOuterSize();

    FormLayout Layout;
    charts::ChartFigures Figures;
    CanvasSurface Canvas;
    bool outerSizeFitted = false;
};

} // namespace ui
