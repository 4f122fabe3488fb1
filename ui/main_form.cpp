#include "main_form.h"

#include "draw_charts.h"
#include "error_report.h"
#include "fonts.h"
#include "speed_button.h"
#include "spin_edit.h"

#include <QPainter>
#include <QScrollBar>

namespace ui {

TForm1::TForm1(QWidget* parent)
    : TForm1(layoutForPrimaryScreen(), parent) {}

TForm1::TForm1(const FormLayout& layout, QWidget* parent)
    : QAbstractScrollArea(parent)
    , Layout(layout)
    , Canvas(viewport()) {
    setWindowTitle(QStringLiteral("Дивелан"));
    setFont(layoutFont(Layout.fontFamily, Layout.fontHeight));
    setFrameShape(QFrame::NoFrame);
    // The window itself never holds the focus; the fields do.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Button);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Created in the stored order: the button first, then the fields.
    SpeedButton1 = new TSpeedButton(viewport());
    SpeedButton1->setText(QStringLiteral("Построить"));
    QFont buttonFont = layoutFont(Layout.buttonFontFamily, Layout.buttonFontHeight);
    SpeedButton1->setFont(buttonFont);
    QPalette buttonPalette = SpeedButton1->palette();
    buttonPalette.setColor(QPalette::ButtonText, Qt::black);
    SpeedButton1->setPalette(buttonPalette);

    TSpinEdit** fields[] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4, &SpinEdit5};
    for (int i = 0; i < 5; ++i) {
        // MinValue 1, MaxValue 10000 and Value 1 are a new field's own: setting
        // the value again would only lay the same text out a second time.
        TSpinEdit* field = new TSpinEdit(viewport());
        // No labels: a screen reader tells the fields apart by these.
        field->setAccessibleName(QStringLiteral("Значение %1").arg(i + 1));
        *fields[i] = field;
    }
    QWidget::setTabOrder(SpinEdit1, SpinEdit2);
    QWidget::setTabOrder(SpinEdit2, SpinEdit3);
    QWidget::setTabOrder(SpinEdit3, SpinEdit4);
    QWidget::setTabOrder(SpinEdit4, SpinEdit5);

    connect(SpeedButton1, &TSpeedButton::clicked, this, &TForm1::pressButton);

    // Position and outer size come from the layout; move() places the frame
    // where there is one. Without a window manager the client area is the
    // whole window.
    move(Layout.window.topLeft());
    resize(Layout.window.size());
    placeControls();
    SpinEdit1->setFocus();
}

TForm1::~TForm1() = default;

QSize TForm1::sizeHint() const {
    return Layout.window.size();
}

void TForm1::SpeedButton1Click() {
    const std::array<std::int32_t, 5> values{SpinEdit1->value(), SpinEdit2->value(),
                                             SpinEdit3->value(), SpinEdit4->value(),
                                             SpinEdit5->value()};
    charts::computeFigures(Figures, values);
    charts::DrawCharts(Figures, Canvas);
}

void TForm1::pressButton() {
    // An error never leaves the window: it is reported and the program goes on.
    try {
        SpeedButton1Click();
    } catch (const std::exception& error) {
        showErrorReport(this, QString::fromUtf8(error.what()));
    }
}

void TForm1::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    Canvas.paint(painter);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    fitOuterSize();
}

void TForm1::moveEvent(QMoveEvent* event) {
    QAbstractScrollArea::moveEvent(event);
    fitOuterSize();
}

void TForm1::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Without a window manager nothing activates a new window, and keys would
    // go nowhere until it is clicked.
    activateWindow();
}

void TForm1::scrollContentsBy(int /*dx*/, int /*dy*/) {
    placeControls();
}

void TForm1::placeControls() {
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    SpeedButton1->setGeometry(Layout.speedButton.translated(-offset));
    TSpinEdit* const fields[] = {SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5};
    for (std::size_t i = 0; i < 5; ++i) {
        fields[i]->setGeometry(Layout.spinEdits[i].translated(-offset));
    }
}

void TForm1::updateScrollBars() {
    const QSize extent = Layout.controlsExtent();
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, extent.width() - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, extent.height() - client.height()));
    verticalScrollBar()->setPageStep(client.height());
    placeControls();
}

void TForm1::fitOuterSize() {
    // A window manager adds its frame some time after the window is shown;
    // once it has, the client area is shrunk so that the outer size is the
    // stored one. Without a window manager there is no frame to fit.
    if (outerSizeFitted || !isVisible()) {
        return;
    }
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0) {
        return;
    }
    outerSizeFitted = true;
    resize(Layout.window.size() - frame);
}

} // namespace ui
