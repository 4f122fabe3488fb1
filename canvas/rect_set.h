#pragma once

#include <QRect>

#include <cstddef>
#include <vector>

namespace canvas {

// A few rectangles that together cover every rectangle added to them; the
// canvas keeps what it drew since the last clear in one (so that a clear
// touches only that) and what it asked its window to repaint in another.
// Rectangles that overlap are merged into their bounding rectangle, and
// past a handful the new one joins the rectangle it grows least, so the set
// stays small and is loose only where drawings lie close together.
class RectSet {
public:
    static constexpr std::size_t MaxRects = 8;

    RectSet() { m_rects.reserve(MaxRects + 1); }

    // Adds `rect` (nothing if it is empty) and answers the rectangle of the
    // set that now covers it.
    QRect add(QRect rect);
    // Whether one rectangle of the set covers all of `rect`.
    bool covers(const QRect& rect) const;
    void clear() { m_rects.clear(); }

    const std::vector<QRect>& rects() const { return m_rects; }

private:
    std::vector<QRect> m_rects;
};

} // namespace canvas
