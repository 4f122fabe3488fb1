#include "canvas/rect_set.h"

#include <algorithm>
#include <cstdint>

namespace canvas {

namespace {

std::int64_t area(const QRect& rect) {
    return std::int64_t{rect.width()} * rect.height();
}

// QRect's own tests are not inline; these run for every line drawn.
bool inside(const QRect& inner, const QRect& outer) {
    return inner.left() >= outer.left() && inner.right() <= outer.right() &&
           inner.top() >= outer.top() && inner.bottom() <= outer.bottom();
}

bool overlap(const QRect& a, const QRect& b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

} // namespace

QRect RectSet::add(QRect rect) {
    if (rect.isEmpty()) {
        return rect;
    }
    for (const QRect& kept : m_rects) {
        if (inside(rect, kept)) {
            return kept;
        }
    }
    // A merged rectangle may reach others that the new one did not.
    for (auto it = m_rects.begin(); it != m_rects.end();) {
        if (overlap(*it, rect)) {
            rect |= *it;
            m_rects.erase(it);
            it = m_rects.begin();
        } else {
            ++it;
        }
    }
    if (m_rects.size() < MaxRects) {
        m_rects.push_back(rect);
        return rect;
    }
    const auto growth = [&rect](const QRect& kept) {
        return area(kept | rect) - area(kept);
    };
    const auto closest =
        std::min_element(m_rects.begin(), m_rects.end(),
                         [&](const QRect& a, const QRect& b) { return growth(a) < growth(b); });
    rect |= *closest;
    m_rects.erase(closest);
    // The grown rectangle may now overlap others: merge them in too.
    return add(rect);
}

bool RectSet::covers(const QRect& rect) const {
    return std::any_of(m_rects.begin(), m_rects.end(),
                       [&rect](const QRect& kept) { return inside(rect, kept); });
}

} // namespace canvas
