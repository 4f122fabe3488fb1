#include "ui/main_window.h"

#include "charts/draw_charts.h"
#include "ui/chart_description.h"
#include "ui/chart_notification.h"
#include "ui/error_report.h"
#include "ui/field/number_field.h"
#include "ui/draw_button.h"
#include "ui/fonts.h"

#include <QPainter>
#include <QScrollBar>

namespace ui {

MainWindow::MainWindow(QWidget* parent)
    : MainWindow(layoutForPrimaryScreen(), parent) {}

MainWindow::MainWindow(const WindowLayout& layout, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_layout(layout)
    , m_canvas(viewport()) {
    setWindowTitle(QStringLiteral("Дивелан"));
    setFont(layoutFont(m_layout.fontFamily, m_layout.fontHeight));
    setFrameShape(QFrame::NoFrame);
    // The window itself never holds the focus; the fields do.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Button);
    viewport()->setAutoFillBackground(true);
    viewport()->setAccessibleName(QStringLiteral("Диаграммы"));
    viewport()->setAccessibleDescription(noChartsDescription());
    m_chartNotification = new ChartNotification(viewport(), this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The button first, then the fields, each stacked above the one before.
    m_drawButton = new DrawButton(viewport());
    m_drawButton->setText(QStringLiteral("Построить"));
    QFont buttonFont = layoutFont(m_layout.buttonFontFamily, m_layout.buttonFontHeight);
    // The caption is the face's own letters: without a list of fallback faces
    // for letters it might lack, which fontconfig takes a sort of every
    // installed face to make, start-up is some 3 % quicker.
    buttonFont.setStyleStrategy(QFont::NoFontMerging);
    m_drawButton->setFont(buttonFont);
    // It never takes the focus, so Tab never reaches it: a screen reader's
    // user is told how it is pressed without a mouse. Orca's flat review goes
    // a line down with KP_9 and clicks the item under review with KP_/.
    m_drawButton->setAccessibleDescription(QStringLiteral(
        "Нажимается мышью; клавишей Tab до кнопки не дойти. Экранный диктор нажимает "
        "её своей командой «нажать»; в Orca — в режиме обзора: KP_9 до строки "
        "кнопки, затем KP_/."));

    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // Minimum 1, maximum 10000 and value 1 are a new field's own: setting
        // the value again would only lay the same text out a second time.
        m_fields[i] = new NumberField(viewport());
        // No labels: a screen reader tells the fields apart by these.
        m_fields[i]->setAccessibleFieldName(QStringLiteral("Значение %1").arg(i + 1));
        if (i > 0) {
            QWidget::setTabOrder(m_fields[i - 1], m_fields[i]);
        }
    }

    connect(m_drawButton, &DrawButton::clicked, this, &MainWindow::drawCharts);

    // Position and outer size come from the layout; move() places the frame
    // where there is one. Without a window manager the client area is the
    // whole window.
    move(m_layout.window.topLeft());
    resize(m_layout.window.size());
    placeControls();
    m_fields[0]->setFocus();
}

MainWindow::~MainWindow() = default;

QSize MainWindow::sizeHint() const {
    return m_layout.window.size();
}

void MainWindow::computeAndDrawCharts() {
    std::array<std::int32_t, 5> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = m_fields[i]->value();
    }
    charts::computeFigures(m_figures, values);
    charts::drawCharts(m_figures, m_canvas);
    m_canvas.flush();
    // Said only of charts that were drawn: a failed press leaves the last.
    viewport()->setAccessibleDescription(chartDescription(m_figures));
    // Spoken by a screen reader as it comes, the focus staying in the field.
    m_chartNotification->chartsDrawn(m_canvas.drawnArea());
}

void MainWindow::drawCharts() {
    // An error never leaves the window: it is reported and the program goes on.
    try {
        computeAndDrawCharts();
    } catch (const std::exception& error) {
        showErrorReport(this, QString::fromUtf8(error.what()));
    }
}

void MainWindow::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(viewport());
    m_canvas.paint(painter);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    fitOuterSize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QAbstractScrollArea::moveEvent(event);
    fitOuterSize();
}

void MainWindow::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Without a window manager nothing activates a new window, and keys would
    // go nowhere until it is clicked.
    activateWindow();
}

void MainWindow::scrollContentsBy(int /*dx*/, int /*dy*/) {
    placeControls();
}

void MainWindow::placeControls() {
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    m_drawButton->setGeometry(m_layout.button.translated(-offset));
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->setGeometry(m_layout.fields[i].translated(-offset));
    }
}

void MainWindow::updateScrollBars() {
    const QSize extent = m_layout.controlsExtent();
    const QSize client = viewport()->size();
    // An arrow of a scroll bar moves a line of the window's text, as in a
    // native window, not Qt's default of a pixel.
    const int line = fontMetrics().height();
    horizontalScrollBar()->setSingleStep(line);
    verticalScrollBar()->setSingleStep(line);
    horizontalScrollBar()->setRange(0, std::max(0, extent.width() - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, extent.height() - client.height()));
    verticalScrollBar()->setPageStep(client.height());
    placeControls();
}

void MainWindow::fitOuterSize() {
    // A window manager adds its frame some time after the window is shown;
    // once it has, the client area is shrunk so that the outer size is the
    // layout's. Without a window manager there is no frame to fit.
    if (m_outerSizeFitted || !isVisible()) {
        return;
    }
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0) {
        return;
    }
    m_outerSizeFitted = true;
    resize(m_layout.window.size() - frame);
}

} // namespace ui
