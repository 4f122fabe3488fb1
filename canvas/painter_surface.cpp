/*
 * Draws the chart into an image with a painter opened and ended for each line or fill, so the
 * layer is complete after every call. repaintWindow() has to come first: while the layer is null,
 * lines and fills are dropped, though the pen position still moves.
 */
#include "canvas/painter_surface.h"

#include "canvas/line_spans.h"
#include "canvas/pixel_geometry.h"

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

bool fitLayer(QImage& layer, const QWidget& target) {
    const QSize logical = target.size();
    const qreal ratio = target.devicePixelRatioF();
    const QSize device = layerSize(logical, ratio);
    if (layer.size() == device && layer.devicePixelRatio() == ratio) {
        return false;
    }
    // The new image's pixels are uninitialised; a true result tells the caller to fill it before
    // use.
    layer = QImage(device, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    return true;
}

PainterSurface::PainterSurface(QWidget* target)
    : m_target(target) {}

void PainterSurface::repaintWindow() {
    fitLayer(m_layer, *m_target);
    m_logicalSize = m_target->size();
    // Filled whether or not the layer was made anew, so fitLayer()'s answer isn't needed.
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
    // paintLine() clips with the width it is given before raising it to 1, so a width of 0 is
    // raised here for the clipping to see 1 too.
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
