#pragma once

#include "charts/geometry.h"

#include <QLineF>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <optional>

// Where the canvas's drawing lands on its layer, worked out before Qt sees
// it: the layer's device size, the logical pixels of a fill and the geometric
// line whose aliased stroke covers a line's pixels. All of it is plain
// arithmetic on the chart's int32 coordinates; nothing here draws.
namespace canvas {

// The device pixels of a layer that covers a client area of `logicalSize` at
// `ratio`: each side times the ratio, rounded up, so that every device pixel
// a logical pixel touches is on the layer.
QSize layerSize(QSize logicalSize, qreal ratio);

// The logical pixels a fill covers on a layer of `logicalSize`: the columns
// from the lesser to the greater of left and right and the rows from the
// lesser to the greater of top and bottom, the greater edges excluded, cut to
// the layer. QRect cannot hold every band between two int32 edges (its width
// may overflow, and it normalises inverted edges its own way), so the band is
// worked out in 64 bits and only a small valid QRect comes out; nothing when
// the band is empty or off the layer.
std::optional<QRect> clippedBand(const charts::Rect& rect, QSize logicalSize);

// The widest pen the canvas draws with, in logical pixels. Wider than any
// screen several times over, so that with it a line near the layer covers
// all a wider pen would; and narrow enough for Qt's raster engine, which
// works in int and in 16.16 fixed point: a pen of 2^31 pixels comes out of it
// as nothing at all.
inline constexpr std::int32_t MaxPenWidth = 1 << 16;

// The width the canvas draws a chart pen of `width` with: below 1 as 1 (Qt
// reads 0 as a hairline of one device pixel; the chart means one pixel of the
// window, as for width 1), beyond MaxPenWidth as MaxPenWidth.
std::int32_t penWidth(std::int32_t width);

// The geometric line that makes an aliased, flat-capped Qt pen of `width`
// (at least 1) cover the pixels of the chart's line from `from` to `to`: the
// start pixel in, the end pixel out, whichever way the line runs, and the
// pixels of a straight row or column exactly, also on a scaled layer.
//
// Aliased, Qt covers the pixels whose centres fall inside the pen's outline.
// So the line runs through the pixel centres, or for an even width between
// two rows (columns), as the outline is centred then, and it is moved half a
// step back along itself: its flat ends then lie on the pixel edges just
// behind its start and just behind its end, clear of any pixel centre.
// `from` and `to` must differ.
QLineF pixelLine(charts::Point from, charts::Point to, std::int32_t width);

// The part of `line` inside `area` (edges included), on the same straight
// line and in the same direction; nothing when no part of it is inside.
std::optional<QLineF> clipLine(const QLineF& line, const QRectF& area);

// The line Qt is to draw for the chart's line from `from` to `to` with a pen
// of penWidth(width) on a layer of `logicalSize`: its
// pixelLine() cut to the layer and a margin beyond the pen's reach, so that
// Qt only meets coordinates near the layer (with ends some 2^31 device pixels
// away, its outline of a wide line lands a fraction of a pixel off) and the
// part that shows keeps its pixels. Nothing when the line has no length or
// comes nowhere near the layer.
std::optional<QLineF> lineOnLayer(charts::Point from, charts::Point to, std::int32_t width,
                                  QSize logicalSize);

// The logical pixels of a layer of `logicalSize` that Qt's pen of `width`
// (taken as penWidth()) drawing `line` may touch: the box round the line's
// ends, grown by half the pen and a pixel to spare, cut to the layer.
QRect lineBounds(const QLineF& line, std::int32_t width, QSize logicalSize);

// The device pixels of a layer of `deviceSize` at `ratio` that any part of
// the logical pixels `logical` falls on: its edges times the ratio, rounded
// outwards, cut to the layer.
QRect deviceRect(const QRect& logical, qreal ratio, QSize deviceSize);

} // namespace canvas
