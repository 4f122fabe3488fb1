#include "tests/canvas/reference/line_coverage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace reference {

namespace {

using Real = long double;

// One step of Qt's 16.16 fixed point.
constexpr Real FixedStep = 1.0L / 65536;
// How far Qt's cut of a line at the layer's edge may move its sides.
constexpr Real CutShift = 1.0L / 32;
// The widest pen the canvas draws with.
constexpr std::int32_t WidestPen = 1 << 16;

struct Corner {
    Real x;
    Real y;
};

// Device pixels of a line one device pixel wide, each with whether it surely
// is one.
using ThinPixels = std::map<std::pair<long, long>, bool>;

// A device coordinate as an index, held within -1..limit so that far
// coordinates stay countable.
long toIndex(Real v, long limit) {
    return static_cast<long>(std::clamp<Real>(v, -1, static_cast<Real>(limit)));
}

// Walks the line a column at a time (across) or a row at a time.
void walkThinLine(Corner a, Corner b, bool across, bool cut, QSize deviceSize, ThinPixels& pixels) {
    // Along the axis walked u, across it v.
    Real u0 = across ? a.x : a.y;
    Real v0 = across ? a.y : a.x;
    Real u1 = across ? b.x : b.y;
    Real v1 = across ? b.y : b.x;
    if (u0 > u1) {
        std::swap(u0, u1);
        std::swap(v0, v1);
    }
    if (u0 == u1) {
        return;
    }
    const Real slope = (v1 - v0) / (u1 - u0);
    const long along = across ? deviceSize.width() : deviceSize.height();
    const long beside = across ? deviceSize.height() : deviceSize.width();
    // Pixels whose centres lie in (u0, u1].
    const long first = toIndex(std::floor(u0 + 0.5L), along);
    const long last = toIndex(std::floor(u1 - 0.5L), along);
    for (long i = std::max(first, 0L); i <= std::min(last, along - 1); ++i) {
        const Real sample = slope > 0 ? i + 0.5L : static_cast<Real>(i);
        const Real v = v0 + (sample - u0) * slope;
        const Real band = (i - first + 4) * FixedStep + (cut ? CutShift : 0);
        const Real low = std::floor(v - band);
        const Real high = std::floor(v + band);
        for (long j = toIndex(low, beside); j <= toIndex(high, beside); ++j) {
            if (j >= 0 && j < beside) {
                pixels.emplace(across ? std::pair{i, j} : std::pair{j, i}, low == high);
            }
        }
    }
}

void thinLine(Corner a, Corner b, bool cut, QSize deviceSize, const CoverPixel& cover) {
    if (!cut) {
        for (Corner* c : {&a, &b}) {
            *c = {std::floor(c->x * 64) / 64, std::floor(c->y * 64) / 64};
        }
    }
    const Real across = std::abs(b.x - a.x);
    const Real down = std::abs(b.y - a.y);
    ThinPixels pixels;
    walkThinLine(a, b, across >= down, cut, deviceSize, pixels);
    // Cut at the layer's edge first, a line near the diagonal may be walked
    // the other way: Qt takes the cut ends to 1/64 pixel before it chooses.
    // What both ways draw surely is sure; what either may draw, may be.
    if (cut && std::abs(across - down) <= (across + down) / 8) {
        ThinPixels other;
        walkThinLine(a, b, across < down, cut, deviceSize, other);
        for (auto& [pixel, surely] : pixels) {
            const auto found = other.find(pixel);
            surely = surely && found != other.end() && found->second;
        }
        for (const auto& [pixel, surely] : other) {
            pixels.emplace(pixel, false);
        }
    }
    for (const auto& [pixel, surely] : pixels) {
        cover(pixel.first, pixel.second, surely);
    }
}

// The pixels inside the quadrilateral, each edge with its own band of pixels
// that may go either way.
void quad(const Corner (&corners)[4], const Real (&bands)[4], QSize deviceSize,
          const CoverPixel& cover) {
    // Each edge as a half plane n . p >= k, n of unit length pointing inwards.
    struct Edge {
        Real nx;
        Real ny;
        Real k;
        Real band;
    };
    Real area = 0;
    for (int i = 0; i < 4; ++i) {
        const Corner& p = corners[i];
        const Corner& q = corners[(i + 1) % 4];
        area += p.x * q.y - q.x * p.y;
    }
    const Real turn = area > 0 ? 1 : -1;
    Edge edges[4];
    Real top = corners[0].y;
    Real bottom = corners[0].y;
    Real widest = 0;
    for (int i = 0; i < 4; ++i) {
        const Corner& p = corners[i];
        const Corner& q = corners[(i + 1) % 4];
        const Real nx = -(q.y - p.y) * turn;
        const Real ny = (q.x - p.x) * turn;
        const Real norm = std::hypot(nx, ny);
        edges[i] = {nx / norm, ny / norm, (nx * p.x + ny * p.y) / norm, bands[i]};
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        widest = std::max(widest, bands[i]);
    }
    const long height = deviceSize.height();
    const long width = deviceSize.width();
    const long firstRow = std::max(0L, toIndex(std::floor(top - widest - 0.5L), height));
    const long lastRow = std::min(height - 1, toIndex(std::ceil(bottom + widest - 0.5L), height));
    for (long y = firstRow; y <= lastRow; ++y) {
        const Real yc = y + 0.5L;
        // The centres inside every edge by more than its band surely are
        // covered; those outside none by more than it may be.
        Real sureFrom = -1e30L;
        Real sureTo = 1e30L;
        Real mayFrom = -1e30L;
        Real mayTo = 1e30L;
        for (const Edge& e : edges) {
            const Real sureK = e.k + e.band - e.ny * yc;
            const Real mayK = e.k - e.band - e.ny * yc;
            if (std::abs(e.nx) < 1e-12L) {
                // Along the row: the whole row is on one side of it.
                if (sureK > 0) {
                    sureFrom = 1e30L;
                }
                if (mayK > 0) {
                    mayFrom = 1e30L;
                }
            } else if (e.nx > 0) {
                sureFrom = std::max(sureFrom, sureK / e.nx);
                mayFrom = std::max(mayFrom, mayK / e.nx);
            } else {
                sureTo = std::min(sureTo, sureK / e.nx);
                mayTo = std::min(mayTo, mayK / e.nx);
            }
        }
        if (mayFrom > mayTo) {
            continue;
        }
        const long sureFirst = toIndex(std::floor(sureFrom - 0.5L) + 1, width);
        const long sureLast = toIndex(std::ceil(sureTo - 0.5L) - 1, width);
        const long mayFirst = std::max(0L, toIndex(std::ceil(mayFrom - 0.5L), width));
        const long mayLast = std::min(width - 1, toIndex(std::floor(mayTo - 0.5L), width));
        for (long x = mayFirst; x <= mayLast; ++x) {
            cover(x, y, sureFrom < sureTo && x >= sureFirst && x <= sureLast);
        }
    }
}

} // namespace

void lineCoverage(charts::Point from, charts::Point to, std::int32_t width, qreal ratio,
                  QSize deviceSize, const CoverPixel& cover) {
    if (deviceSize.isEmpty() || from == to) {
        return;
    }
    // The canvas draws a pen below 1 as 1, one beyond 2^16 as 2^16.
    width = std::clamp(width, 1, WidestPen);
    const auto dx = static_cast<Real>(std::int64_t{to.x} - from.x);
    const auto dy = static_cast<Real>(std::int64_t{to.y} - from.y);
    const bool across = std::abs(dx) >= std::abs(dy);
    const Real steps = across ? std::abs(dx) : std::abs(dy);
    const Real middle = width % 2 != 0 ? 0.5L : 0.0L;
    const Corner a{(from.x + (across ? 0.5L : middle) - 0.5L * dx / steps) * ratio,
                   (from.y + (across ? middle : 0.5L) - 0.5L * dy / steps) * ratio};
    const Corner b{a.x + dx * ratio, a.y + dy * ratio};
    const auto onLayer = [&deviceSize](Corner p) {
        return p.x >= 0 && p.x <= deviceSize.width() && p.y >= 0 && p.y <= deviceSize.height();
    };
    const bool cut = !onLayer(a) || !onLayer(b);
    const Real pen = width * ratio;
    if (pen <= 1) {
        thinLine(a, b, cut, deviceSize, cover);
        return;
    }
    // Half the pen across the segment, on either side.
    const Real length = std::sqrt(dx * dx + dy * dy) * ratio;
    const Corner half{(b.y - a.y) * (pen / 2) / length, -(b.x - a.x) * (pen / 2) / length};
    Corner corners[4] = {{a.x + half.x, a.y + half.y},
                         {b.x + half.x, b.y + half.y},
                         {b.x - half.x, b.y - half.y},
                         {a.x - half.x, a.y - half.y}};
    // A straight outline is exact: only a pixel centre on it may go either way.
    Real side = 1e-6L;
    Real end = 1e-6L;
    if (dx != 0 && dy != 0) {
        for (Corner& c : corners) {
            c = {std::floor(c.x * 64) / 64, std::floor(c.y * 64) / 64};
        }
        const auto [low, high] =
            std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        const Real rows = std::clamp<Real>(high, -pen, deviceSize.height() + pen) -
                          std::clamp<Real>(low, -pen, deviceSize.height() + pen);
        side = end = (rows + 4) * FixedStep;
        if (cut) {
            // Cut short, a line nearly along a row or column may come out
            // straight, its visible end square to the row: its end moves by
            // up to the square root of its width over 128.
            side += CutShift;
            end += CutShift + std::sqrt(pen / 128);
        }
    }
    quad(corners, {side, end, side, end}, deviceSize, cover);
}

} // namespace reference
