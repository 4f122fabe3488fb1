#include "canvas/canvas_surface.h"

#include "canvas/painter_surface.h"
#include "canvas/pixel_geometry.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace canvas {

namespace {

QColor toQColor(charts::Colour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// The layer's pixel for an opaque colour (premultiplied alpha changes none).
std::uint32_t toPixel(charts::Colour colour) {
    return 0xff000000U | (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) |
           colour.blue;
}

std::uint32_t* rowOf(uchar* bits, qsizetype bytesPerLine, int y) {
    return reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
}

void fillSpans(QImage& layer, const std::vector<Span>& spans, std::uint32_t pixel) {
    uchar* const bits = layer.bits();
    const qsizetype bytesPerLine = layer.bytesPerLine();
    for (const Span& span : spans) {
        std::fill_n(rowOf(bits, bytesPerLine, span.y) + span.x, span.length, pixel);
    }
}

// Repaints are asked for in whole cells of device pixels, so that a drawing
// that grows a little at a time (the pie, line by line) asks only a few times.
constexpr int RepaintCell = 32;

int cellBelow(int v) {
    return v / RepaintCell * RepaintCell;
}

int cellAbove(int v) {
    return (v + RepaintCell - 1) / RepaintCell * RepaintCell;
}

} // namespace

CanvasSurface::CanvasSurface(QWidget* target)
    : m_target(target) {}

void CanvasSurface::repaintWindow() {
    if (!m_target) {
        return;
    }
    // Lines still waiting would be cleared away at once.
    m_waiting.clear();
    const QSize logical = m_target->size();
    if (fitLayer(m_layer, *m_target) || logical != m_logicalSize) {
        m_logicalSize = logical;
        m_layer.fill(Qt::transparent);
        m_drawn.clear();
        requestRepaint(m_layer.rect());
    } else if (!m_drawn.rects().empty()) {
        // Only what was drawn is not transparent already.
        uchar* const bits = m_layer.bits();
        const qsizetype bytesPerLine = m_layer.bytesPerLine();
        for (const QRect& area : m_drawn.rects()) {
            const auto bytes = static_cast<std::size_t>(area.width()) * sizeof(std::uint32_t);
            for (int y = area.top(); y <= area.bottom(); ++y) {
                std::memset(rowOf(bits, bytesPerLine, y) + area.left(), 0, bytes);
            }
            requestRepaint(area);
        }
        m_drawn.clear();
    }
    m_lines.startPress(m_logicalSize, m_layer.size(), m_layer.devicePixelRatio());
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
    const std::int32_t width = std::max(m_penWidth, 1);
    const LineSpanCache::Shape* shape = m_lines.find(from, to, width);
    if (shape != nullptr && shape->spans.empty()) {
        return;
    }
    if (shape == nullptr || !shape->lasting) {
        // Drawn at once (a shape that does not last is gone by the next
        // lookup), so the waiting lines go first.
        writeWaitingLines();
        if (shape == nullptr) {
            if (const auto touched =
                    paintLine(m_layer, m_logicalSize, from, to, width, toQColor(m_penColour))) {
                drawn(*touched);
            }
            return;
        }
        fillSpans(m_layer, shape->spans, toPixel(m_penColour));
        drawn(shape->bounds);
        return;
    }
    m_waiting.push_back({shape, toPixel(m_penColour)});
    drawn(shape->bounds);
    if (m_waiting.size() == LineSpanCache::MaxSeries) {
        writeWaitingLines();
    }
}

void CanvasSurface::setBrushColour(charts::Colour colour) {
    m_brushColour = colour;
}

void CanvasSurface::fillRect(const charts::Rect& rect) {
    if (m_layer.isNull()) {
        return;
    }
    const std::optional<QRect> band = clippedBand(rect, m_logicalSize);
    if (!band) {
        return;
    }
    writeWaitingLines();
    const QRect logical = *band;
    const qreal ratio = m_layer.devicePixelRatio();
    if (ratio != std::floor(ratio)) {
        // Where Qt rounds fractional device edges is its own affair: it fills.
        QPainter painter(&m_layer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(logical, toQColor(m_brushColour));
        painter.end();
        const QRectF mapped(logical.x() * ratio, logical.y() * ratio, logical.width() * ratio,
                            logical.height() * ratio);
        drawn(mapped.toAlignedRect().adjusted(-1, -1, 1, 1) & m_layer.rect());
        return;
    }
    // A whole-number ratio maps every logical edge onto a device edge.
    const int scale = static_cast<int>(ratio);
    const QRect device(logical.topLeft() * scale, logical.size() * scale);
    uchar* const bits = m_layer.bits();
    const qsizetype bytesPerLine = m_layer.bytesPerLine();
    std::uint32_t* const first = rowOf(bits, bytesPerLine, device.top()) + device.left();
    std::fill_n(first, device.width(), toPixel(m_brushColour));
    // The rows below are copies of the first one: memcpy is the fastest fill.
    const auto bytes = static_cast<std::size_t>(device.width()) * sizeof(std::uint32_t);
    for (int y = device.top() + 1; y <= device.bottom(); ++y) {
        std::memcpy(rowOf(bits, bytesPerLine, y) + device.left(), first, bytes);
    }
    drawn(device);
}

void CanvasSurface::paint(QPainter& painter) const {
    writeWaitingLines();
    // This paint shows everything asked for so far.
    m_requested = QRect();
    if (!m_layer.isNull()) {
        painter.drawImage(QPointF(0, 0), m_layer);
    }
}

QImage CanvasSurface::image() const {
    writeWaitingLines();
    return m_layer;
}

void CanvasSurface::writeWaitingLines() const {
    if (m_waiting.empty()) {
        return;
    }
    std::array<const LineSpanCache::Shape*, LineSpanCache::MaxSeries> series{};
    std::array<std::uint32_t, LineSpanCache::MaxSeries> pixels{};
    const std::size_t count = m_waiting.size();
    for (std::size_t i = 0; i < count; ++i) {
        series[i] = m_waiting[i].shape;
        pixels[i] = m_waiting[i].pixel;
    }
    m_waiting.clear();
    if (const auto* layering = m_lines.layering({series.data(), count})) {
        uchar* const bits = m_layer.bits();
        const qsizetype bytesPerLine = m_layer.bytesPerLine();
        for (const OwnedSpan& span : *layering) {
            std::fill_n(rowOf(bits, bytesPerLine, span.y) + span.x, span.length, pixels[span.line]);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        fillSpans(m_layer, series[i]->spans, pixels[i]);
    }
}

void CanvasSurface::drawn(const QRect& device) {
    m_drawn.add(device);
    requestRepaint(device);
}

void CanvasSurface::requestRepaint(const QRect& device) {
    if (!m_target || device.isEmpty()) {
        return;
    }
    if (device.left() >= m_requested.left() && device.right() <= m_requested.right() &&
        device.top() >= m_requested.top() && device.bottom() <= m_requested.bottom()) {
        return;
    }
    const QRect cells =
        QRect(QPoint(cellBelow(device.left()), cellBelow(device.top())),
              QPoint(cellAbove(device.right() + 1) - 1, cellAbove(device.bottom() + 1) - 1)) &
        m_layer.rect();
    // Asked for whole, so that all of m_requested has been asked for.
    m_requested |= cells;
    const QRect& asked = m_requested;
    const qreal ratio = m_layer.devicePixelRatio();
    const int left = static_cast<int>(std::floor(asked.x() / ratio));
    const int top = static_cast<int>(std::floor(asked.y() / ratio));
    const int right = static_cast<int>(std::ceil((asked.x() + asked.width()) / ratio));
    const int bottom = static_cast<int>(std::ceil((asked.y() + asked.height()) / ratio));
    m_target->update(QRect(left, top, right - left, bottom - top));
}

} // namespace canvas
