/*
 * Works out in plain arithmetic where chart fills and lines land on a layer. A line goes through
 * lineOnLayer(), which limits the pen width, has pixelLine() shift the ends and clipLine() cut the
 * result; lineBounds() and deviceRect() then turn such a line into the logical and device pixels
 * it may touch. Fills take the separate path through clippedBand(). The functions share no state,
 * so their results depend on the arguments alone.
 */
#include "canvas/pixel_geometry.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace canvas {

QSize layerSize(QSize logicalSize, qreal ratio) {
    return QSize(static_cast<int>(std::ceil(logicalSize.width() * ratio)),
                 static_cast<int>(std::ceil(logicalSize.height() * ratio)));
}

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
    // Both edges now lie within the layer, so the casts lose nothing. A bar with left 50, top 400,
    // right 120, bottom 200 on a 500 by 500 layer gives x 50, y 200, width 70, height 200.
    return QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

std::int32_t penWidth(std::int32_t width) {
    return std::clamp(width, 1, MaxPenWidth);
}

QLineF pixelLine(charts::Point from, charts::Point to, std::int32_t width) {
    const auto dx = static_cast<double>(std::int64_t{to.x} - from.x);
    const auto dy = static_cast<double>(std::int64_t{to.y} - from.y);
    const double centre = width % 2 != 0 ? 0.5 : 0.0;
    QPointF offset;
    // The longer axis steps by whole pixels; a tie goes to x, so the divisor is nonzero while the
    // points differ. At width 1, (200,150) to (400,150) shifts by (0, 0.5) and covers columns 200
    // to 399. Run backwards, it shifts by (1, 0.5) and covers 400 down to 201.
    if (std::abs(dx) >= std::abs(dy)) {
        offset = QPointF(dx < 0 ? 1.0 : 0.0, centre - 0.5 * dy / std::abs(dx));
    } else {
        offset = QPointF(centre - 0.5 * dx / std::abs(dy), dy < 0 ? 1.0 : 0.0);
    }
    return QLineF(QPointF(from.x, from.y) + offset, QPointF(to.x, to.y) + offset);
}

std::optional<QLineF> clipLine(const QLineF& line, const QRectF& area) {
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
        // For a line from x = -10 to 10 and a left edge at 0, offset is -10 and slope 20, so the
        // line enters at t = 0.5.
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
        return std::nullopt;
    }
    return QLineF(start + enter * step, start + leave * step);
}

std::optional<QLineF> lineOnLayer(charts::Point from, charts::Point to, std::int32_t width,
                                  QSize logicalSize) {
    // Equal points would make pixelLine() divide zero by zero.
    if (from == to) {
        return std::nullopt;
    }
    // Must precede pixelLine(), which picks its centre by odd or even width: 0 has to count as 1.
    width = penWidth(width);
    // The pen reaches half its width beside the line; the cut ends stay
    // beyond that with room to spare.
    const double margin = static_cast<double>(width) + 2.0;
    const QRectF reach =
        QRectF(QPointF(0, 0), logicalSize).adjusted(-margin, -margin, margin, margin);
    return clipLine(pixelLine(from, to, width), reach);
}

QRect lineBounds(const QLineF& line, std::int32_t width, QSize logicalSize) {
    const double reach = penWidth(width) / 2.0 + 1.0;
    // A line running left or up gives a negative size, which normalized() turns round before the
    // box is grown.
    const QRect around = QRectF(line.p1(), line.p2())
                             .normalized()
                             .adjusted(-reach, -reach, reach, reach)
                             .toAlignedRect();
    return around & QRect(QPoint(0, 0), logicalSize);
}

QRect deviceRect(const QRect& logical, qreal ratio, QSize deviceSize) {
    if (logical.isEmpty()) {
        return {};
    }
    const auto left = static_cast<int>(std::floor(logical.left() * ratio));
    const auto top = static_cast<int>(std::floor(logical.top() * ratio));
    // QRect::right() is the last column inside, hence the 1. At ratio 1.5, logical column 1 spans
    // 1.5 to 3 and yields device columns 1 and 2.
    const auto right = static_cast<int>(std::ceil((logical.right() + 1) * ratio));
    const auto bottom = static_cast<int>(std::ceil((logical.bottom() + 1) * ratio));
    return QRect(left, top, right - left, bottom - top) & QRect(QPoint(0, 0), deviceSize);
}

} // namespace canvas
