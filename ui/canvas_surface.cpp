#include "canvas_surface.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

QColor toQColor(charts::Colour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// The geometric line that makes Qt cover the pixels the chart means: the
// start pixel in, the end pixel out, whichever way the line runs, and the
// pixels of a straight line or column exactly, also on a scaled layer.
//
// Aliased, Qt covers the pixels whose centres fall inside the line's outline
// (a one-pixel line on an unscaled layer takes the same pixels). So the line
// runs through the pixel centres, or for an even width between two rows
// (columns), as the outline is centred then, and it is moved half a step back
// along itself: its flat ends then lie on the pixel edges just behind its
// start and just behind its end, clear of any pixel centre.
QLineF pixelLine(charts::Point from, charts::Point to, std::int32_t width) {
    const auto dx = static_cast<double>(std::int64_t{to.x} - from.x);
    const auto dy = static_cast<double>(std::int64_t{to.y} - from.y);
    const double centre = width % 2 != 0 ? 0.5 : 0.0;
    QPointF offset;
    if (std::abs(dx) >= std::abs(dy)) {
        offset = QPointF(dx < 0 ? 1.0 : 0.0, centre - 0.5 * dy / std::abs(dx));
    } else {
        offset = QPointF(centre - 0.5 * dx / std::abs(dy), dy < 0 ? 1.0 : 0.0);
    }
    return QLineF(QPointF(from.x, from.y) + offset, QPointF(to.x, to.y) + offset);
}

// Cuts `line` down to the part inside `area`, on the same straight line and
// in the same direction; false if no part is inside. Qt then only meets
// coordinates near the layer: with ends some 2^31 device pixels away, its
// outline of a wide line lands a fraction of a pixel off.
bool clipLine(QLineF& line, const QRectF& area) {
    const QPointF start = line.p1();
    const QPointF step = line.p2() - start;
    double enter = 0.0;
    double leave = 1.0;
    // Each edge bounds the part of the line on its inner side:
    // offset + t * slope >= 0, with t the position along the line.
    const auto keep = [&](double slope, double offset) {
        if (slope == 0.0) {
            return offset >= 0.0;
        }
        const double t = -offset / slope;
        if (slope > 0.0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        return enter < leave;
    };
    if (!keep(step.x(), start.x() - area.left()) || !keep(-step.x(), area.right() - start.x()) ||
        !keep(step.y(), start.y() - area.top()) || !keep(-step.y(), area.bottom() - start.y())) {
        return false;
    }
    line = QLineF(start + enter * step, start + leave * step);
    return true;
}

} // namespace

CanvasSurface::CanvasSurface(QWidget* target)
    : m_target(target) {}

void CanvasSurface::repaintWindow() {
    if (!m_target) {
        return;
    }
    const QSize logical = m_target->size();
    const qreal ratio = m_target->devicePixelRatioF();
    const QSize device(static_cast<int>(std::ceil(logical.width() * ratio)),
                       static_cast<int>(std::ceil(logical.height() * ratio)));
    if (m_layer.size() != device || m_layer.devicePixelRatio() != ratio) {
        m_layer = QImage(device, QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(ratio);
    }
    m_logicalSize = logical;
    m_layer.fill(Qt::transparent);
    m_target->update();
}

void CanvasSurface::setPenWidth(std::int32_t width) {
    m_penWidth = width;
}

void CanvasSurface::setPenColour(charts::Colour colour) {
    m_penColour = colour;
}

void CanvasSurface::moveTo(std::int32_t x, std::int32_t y) {
    m_x = x;
    m_y = y;
}

void CanvasSurface::lineTo(std::int32_t x, std::int32_t y) {
    const charts::Point from{m_x, m_y};
    const charts::Point to{x, y};
    m_x = x;
    m_y = y;
    // Nothing to draw on before the first repaintWindow(); a line of no
    // length covers no pixel.
    if (m_layer.isNull() || from == to) {
        return;
    }
    // Qt reads width 0 as a hairline of one device pixel; the chart means one
    // pixel of the window, as for width 1.
    const std::int32_t width = std::max(m_penWidth, 1);
    // The cut ends stay beyond the layer by more than the pen's reach, so
    // the part that shows keeps its pixels.
    const double margin = static_cast<double>(width) + 2.0;
    const QRectF reach =
        QRectF(QPointF(0, 0), m_logicalSize).adjusted(-margin, -margin, margin, margin);
    QLineF line = pixelLine(from, to, width);
    if (!clipLine(line, reach)) {
        return;
    }
    QPainter painter(&m_layer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(toQColor(m_penColour), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // One drawLine per segment: polylines through far points come out shifted.
    painter.drawLine(line);
    painter.end();
    if (m_target) {
        m_target->update();
    }
}

void CanvasSurface::setBrushColour(charts::Colour colour) {
    m_brushColour = colour;
}

void CanvasSurface::fillRect(const charts::Rect& rect) {
    if (m_layer.isNull()) {
        return;
    }
    // QRect cannot hold every band between two int32 edges (its width may
    // overflow, and it normalises inverted edges differently), so the band is
    // clipped to the layer in 64 bits and only a small valid QRect reaches Qt.
    const std::int64_t left = std::max<std::int64_t>(std::min(rect.Left, rect.Right), 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::max(rect.Left, rect.Right), m_logicalSize.width());
    const std::int64_t top = std::max<std::int64_t>(std::min(rect.Top, rect.Bottom), 0);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::max(rect.Top, rect.Bottom), m_logicalSize.height());
    if (left >= right || top >= bottom) {
        return;
    }
    QPainter painter(&m_layer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(static_cast<int>(left), static_cast<int>(top),
                           static_cast<int>(right - left), static_cast<int>(bottom - top)),
                     toQColor(m_brushColour));
    painter.end();
    if (m_target) {
        m_target->update();
    }
}

void CanvasSurface::paint(QPainter& painter) const {
    if (!m_layer.isNull()) {
        painter.drawImage(QPointF(0, 0), m_layer);
    }
}

QImage CanvasSurface::image() const {
    return m_layer;
}

} // namespace ui
