/*
 * Draws the chart into an off-screen image and tells the widget which part to show again. Lines
 * and fills are clipped, drawn through one shared painter and added to two rectangles: m_drawn,
 * which lasts until the next clear, and m_unshown, which lasts until flush(). A clear moves the
 * old m_drawn into m_unshown, so erased pixels are repainted along with new ones. A drawing
 * therefore runs repaintWindow(), then lines and fills, then flush(), after which paint() can copy
 * a finished layer.
 */
#include "canvas/canvas_surface.h"

#include "canvas/pixel_geometry.h"

#include <QWidget>

#include <cstring>

namespace canvas {

namespace {

QColor toQColor(charts::Colour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

} // namespace

CanvasSurface::CanvasSurface(QWidget* target)
    : m_target(target) {}

void CanvasSurface::repaintWindow() {
    if (!m_target) {
        return;
    }
    // The layer may be made anew, and is cleared faster than any painter would.
    if (m_painter.isActive()) {
        // The painter has to let go of the image before it is replaced or its bytes are written
        // directly.
        m_painter.end();
    }
    m_logicalSize = m_target->size();
    const qreal ratio = m_target->devicePixelRatioF();
    const QSize device = layerSize(m_logicalSize, ratio);
    if (m_layer.size() != device || m_layer.devicePixelRatio() != ratio) {
        m_layer = QImage(device, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(ratio);
        m_layer.fill(Qt::transparent);
        m_unshown = QRect(QPoint(0, 0), m_logicalSize);
    } else if (!m_drawn.isEmpty()) {
        // Only what was drawn is not transparent already.
        const QRect area = deviceRect(m_drawn, ratio, device);
        // Zero bytes are transparent pixels in this format. An area 10 device pixels wide with its
        // left at 3 clears 40 bytes from byte 12 of each row.
        const auto bytes = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            std::memset(m_layer.scanLine(y) + area.left() * qsizetype{sizeof(QRgb)}, 0, bytes);
        }
        m_unshown |= m_drawn;
    }
    m_drawn = QRect();
}

void CanvasSurface::setPenWidth(std::int32_t width) {
    m_penWidth = width;
    // The pen is only marked stale, so changing both width and colour costs one setPen() at the
    // next line.
    m_penSet = false;
}

void CanvasSurface::setPenColour(charts::Colour colour) {
    m_penColour = colour;
    m_penSet = false;
}

void CanvasSurface::moveTo(std::int32_t x, std::int32_t y) {
    m_position = {x, y};
}

void CanvasSurface::lineTo(std::int32_t x, std::int32_t y) {
    const charts::Point from = m_position;
    // The position moves before any early return, so a line that is dropped or clipped away still
    // leaves the next one starting at the right point.
    m_position = {x, y};
    if (m_layer.isNull()) {
        return;
    }
    const std::optional<QLineF> line = lineOnLayer(from, m_position, m_penWidth, m_logicalSize);
    if (!line) {
        return;
    }
    // This comes before the m_penSet test because beginning a painter resets that flag.
    QPainter& p = painter();
    if (!m_penSet) {
        p.setPen(QPen(toQColor(m_penColour), penWidth(m_penWidth), Qt::SolidLine, Qt::FlatCap,
                      Qt::MiterJoin));
        m_penSet = true;
    }
    p.drawLine(*line);
    drawn(lineBounds(*line, m_penWidth, m_logicalSize));
}

void CanvasSurface::setBrushColour(charts::Colour colour) {
    m_brushColour = colour;
}

void CanvasSurface::fillRect(const charts::Rect& rect) {
    if (m_layer.isNull()) {
        return;
    }
    if (const std::optional<QRect> band = clippedBand(rect, m_logicalSize)) {
        painter().fillRect(*band, toQColor(m_brushColour));
        drawn(*band);
    }
}

void CanvasSurface::flush() {
    if (m_painter.isActive()) {
        m_painter.end();
    }
    if (m_target && !m_unshown.isEmpty()) {
        m_target->update(m_unshown);
    }
    // Emptied even when the target is gone, so that stale areas don't pile up.
    m_unshown = QRect();
}

void CanvasSurface::paint(QPainter& painter) const {
    if (!m_layer.isNull()) {
        painter.drawImage(QPointF(0, 0), m_layer);
    }
}

void CanvasSurface::drawn(const QRect& logical) {
    m_drawn |= logical;
    m_unshown |= logical;
}

QPainter& CanvasSurface::painter() {
    if (!m_painter.isActive()) {
        m_painter.begin(&m_layer);
        // The chart's colours are opaque, so what is drawn replaces what was
        // there; aliased, as the pixel geometry assumes.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        // A newly begun painter has Qt's default pen, not the one set on its predecessor.
        m_penSet = false;
    }
    return m_painter;
}

} // namespace canvas
