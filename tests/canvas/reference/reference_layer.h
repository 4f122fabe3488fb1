#pragma once

#include "charts/colour.h"
#include "charts/geometry.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace reference {

// What the canvas's layer may hold after a series of drawings, worked out
// device pixel by device pixel on its own, from what a chart line and a fill
// mean and from the rules Qt's raster engine follows for aliased drawing (as
// measured on Qt 6.4), without the canvas's code:
//
// - A fill covers the device columns and rows between its logical edges times
//   the ratio, halves rounded up.
// - A line from (x0, y0) to (x1, y1) of width w is the segment from the
//   middle of its start pixel to the middle of its end pixel (for an even
//   width, of the pixel's edge across the line), moved back by half a step
//   along itself, drawn w logical pixels wide with flat ends.
// - One device pixel wide or less, Qt draws one pixel each column (row, for a
//   steep line) whose centre lies past the segment's left (top) end up to its
//   right (bottom) end, the row (column) the segment is in at the column's
//   centre, or at its left edge for a line that rises. It takes the ends to
//   1/64 pixel first, rounding down.
// - Wider, Qt fills the pen's outline: the rectangle around the segment,
//   its corners taken down to the 1/64 pixel grid unless it is straight, and
//   covers the pixels whose centres lie inside it.
//
// Qt then walks the outline in 16.16 fixed point, so a pixel whose centre
// lies within its rounding of the outline may go either way; so may one on
// the outline itself. A line that runs off the layer is cut by Qt at the
// layer's edge first, which moves its corners a little more. Those pixels are
// open to the line's colour as well as to what they held before; all others
// allow exactly one colour.
class ReferenceLayer {
public:
    // A transparent layer for a client area of `logicalSize` at `ratio`.
    void reset(QSize logicalSize, qreal ratio);
    // Before the first reset() there is no layer, and drawing does nothing.
    bool isNull() const { return m_ratio == 0; }
    QSize deviceSize() const { return m_device; }

    void fill(const charts::Rect& rect, charts::Colour colour);
    void line(charts::Point from, charts::Point to, std::int32_t width, charts::Colour colour);

    // The first device pixel of `layer` that holds a colour the reference does
    // not allow there, described; empty when there is none.
    QString firstDifference(const QImage& layer) const;
    // How many device pixels are open to more than one colour.
    std::size_t openPixels() const;

private:
    void cover(long x, long y, QRgb colour, bool surely);

    QSize m_logical;
    qreal m_ratio = 0;
    QSize m_device;
    // Device pixels row by row: the colour each holds surely, or one of those
    // it may hold; m_open indexes the rest of them in m_openColours (0: none).
    std::vector<QRgb> m_pixels;
    std::vector<std::uint32_t> m_open;
    std::vector<std::vector<QRgb>> m_openColours;
};

} // namespace reference
