#include "canvas/painter_surface.h"

#include "canvas/line_spans.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace canvas {

namespace {

QColor toQColor(charts::Colour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

} // namespace

std::optional<QRect> clippedBand(const charts::Rect& rect, QSize logicalSize) {
    const std::int64_t left = std::max<std::int64_t>(std::min(rect.left, rect.right), 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::max(rect.left, rect.right), logicalSize.width());
    const std::int64_t top = std::max<std::int64_t>(std::min(rect.top, rect.bottom), 0);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::max(rect.top, rect.bottom), logicalSize.height());
    if (left >= right || top >= bottom) {
        return std::nullopt;
    }
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

bool fitLayer(QImage& layer, const QWidget& target) {
    const QSize logical = target.size();
    const qreal ratio = target.devicePixelRatioF();
    const QSize device(static_cast<int>(std::ceil(logical.width() * ratio)),
                       static_cast<int>(std::ceil(logical.height() * ratio)));
    if (layer.size() == device && layer.devicePixelRatio() == ratio) {
        return false;
    }
    layer = QImage(device, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    return true;
}

PainterSurface::PainterSurface(QWidget* target)
    : m_target(target) {}

void PainterSurface::repaintWindow() {
    fitLayer(m_layer, *m_target);
    m_logicalSize = m_target->size();
    m_layer.fill(Qt::transparent);
}

void PainterSurface::moveTo(std::int32_t x, std::int32_t y) {
    m_x = x;
    m_y = y;
}

void PainterSurface::lineTo(std::int32_t x, std::int32_t y) {
    const charts::Point from{m_x, m_y};
    const charts::Point to{x, y};
    m_x = x;
    m_y = y;
    if (m_layer.isNull() || from == to) {
        return;
    }
    paintLine(m_layer, m_logicalSize, from, to, std::max(m_penWidth, 1), toQColor(m_penColour));
}

void PainterSurface::fillRect(const charts::Rect& rect) {
    if (m_layer.isNull()) {
        return;
    }
    const std::optional<QRect> band = clippedBand(rect, m_logicalSize);
    if (!band) {
        return;
    }
    QPainter painter(&m_layer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(*band, toQColor(m_brushColour));
}

} // namespace canvas
