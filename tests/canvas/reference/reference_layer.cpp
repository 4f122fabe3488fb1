#include "tests/canvas/reference/reference_layer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace reference {

namespace {

using Real = long double;

// One step of Qt's 16.16 fixed point.
constexpr Real FixedStep = 1.0L / 65536;
// How far Qt's cut of a line at the layer's edge may move its sides.
constexpr Real CutShift = 1.0L / 32;

QRgb toPixel(charts::Colour colour) {
    return qRgb(colour.red, colour.green, colour.blue);
}

// A device coordinate as an index, held within -1..limit so that far
// coordinates stay countable.
long toIndex(Real v, long limit) {
    return static_cast<long>(std::clamp<Real>(v, -1, static_cast<Real>(limit)));
}

} // namespace

void ReferenceLayer::reset(QSize logicalSize, qreal ratio) {
    m_logical = logicalSize;
    m_ratio = ratio;
    m_device = QSize(static_cast<int>(std::ceil(logicalSize.width() * ratio)),
                     static_cast<int>(std::ceil(logicalSize.height() * ratio)));
    const auto count =
        static_cast<std::size_t>(m_device.width()) * static_cast<std::size_t>(m_device.height());
    m_pixels.assign(count, 0);
    m_open.assign(count, 0);
    m_openColours.assign(1, {});
}

std::size_t ReferenceLayer::openPixels() const {
    return static_cast<std::size_t>(
        std::count_if(m_open.begin(), m_open.end(), [](std::uint32_t i) { return i != 0; }));
}

void ReferenceLayer::cover(long x, long y, QRgb colour, bool surely) {
    const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_device.width()) +
                   static_cast<std::size_t>(x);
    if (surely) {
        m_pixels[i] = colour;
        m_open[i] = 0;
        return;
    }
    if (m_pixels[i] == colour) {
        return;
    }
    if (m_open[i] == 0) {
        m_open[i] = static_cast<std::uint32_t>(m_openColours.size());
        m_openColours.emplace_back();
    }
    std::vector<QRgb>& colours = m_openColours[m_open[i]];
    if (std::find(colours.begin(), colours.end(), colour) == colours.end()) {
        colours.push_back(colour);
    }
}

void ReferenceLayer::fill(const charts::Rect& rect, charts::Colour colour) {
    if (isNull()) {
        return;
    }
    // The band between the edges in 64 bits, cut to the layer, then its device
    // edges: a logical edge times the ratio, halves rounded up.
    const auto band = [this](std::int32_t a, std::int32_t b, int logical, int device) {
        const auto edge = [&](std::int32_t v) {
            const std::int64_t inside = std::clamp<std::int64_t>(v, 0, logical);
            const Real scaled = static_cast<Real>(inside) * m_ratio;
            return std::min<long>(static_cast<long>(std::floor(scaled + 0.5L)), device);
        };
        return std::pair{edge(std::min(a, b)), edge(std::max(a, b))};
    };
    const auto [left, right] = band(rect.left, rect.right, m_logical.width(), m_device.width());
    const auto [top, bottom] = band(rect.top, rect.bottom, m_logical.height(), m_device.height());
    const QRgb pixel = toPixel(colour);
    for (long y = top; y < bottom; ++y) {
        const auto row = static_cast<std::ptrdiff_t>(y) * m_device.width();
        std::fill(m_pixels.begin() + row + left, m_pixels.begin() + row + right, pixel);
        std::fill(m_open.begin() + row + left, m_open.begin() + row + right, 0);
    }
}

void ReferenceLayer::line(charts::Point from, charts::Point to, std::int32_t width,
                          charts::Colour colour) {
    if (isNull() || m_device.isEmpty() || from == to) {
        return;
    }
    width = std::max(width, 1);
    const auto dx = static_cast<Real>(std::int64_t{to.x} - from.x);
    const auto dy = static_cast<Real>(std::int64_t{to.y} - from.y);
    const bool across = std::abs(dx) >= std::abs(dy);
    const Real steps = across ? std::abs(dx) : std::abs(dy);
    const Real middle = width % 2 != 0 ? 0.5L : 0.0L;
    const Real ratio = m_ratio;
    const Corner a{(from.x + (across ? 0.5L : middle) - 0.5L * dx / steps) * ratio,
                   (from.y + (across ? middle : 0.5L) - 0.5L * dy / steps) * ratio};
    const Corner b{a.x + dx * ratio, a.y + dy * ratio};
    const auto onLayer = [this](Corner p) {
        return p.x >= 0 && p.x <= m_device.width() && p.y >= 0 && p.y <= m_device.height();
    };
    const bool cut = !onLayer(a) || !onLayer(b);
    const Real pen = width * ratio;
    if (pen <= 1) {
        thinLine(a, b, cut, toPixel(colour));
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
        const Real rows = std::clamp<Real>(high, -pen, m_device.height() + pen) -
                          std::clamp<Real>(low, -pen, m_device.height() + pen);
        side = end = (rows + 4) * FixedStep;
        if (cut) {
            // Cut short, a line nearly along a row or column may come out
            // straight, its visible end square to the row: its end moves by
            // up to the square root of its width over 128.
            side += CutShift;
            end += CutShift + std::sqrt(pen / 128);
        }
    }
    quad(corners, {side, end, side, end}, toPixel(colour));
}

void ReferenceLayer::thinLine(Corner a, Corner b, bool cut, QRgb colour) {
    if (!cut) {
        for (Corner* c : {&a, &b}) {
            *c = {std::floor(c->x * 64) / 64, std::floor(c->y * 64) / 64};
        }
    }
    // Along the major axis u, across it v.
    const bool across = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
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
    const long along = across ? m_device.width() : m_device.height();
    const long beside = across ? m_device.height() : m_device.width();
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
                cover(across ? i : j, across ? j : i, colour, low == high);
            }
        }
    }
}

void ReferenceLayer::quad(const Corner (&corners)[4], const Real (&bands)[4], QRgb colour) {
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
    const long height = m_device.height();
    const long width = m_device.width();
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
            cover(x, y, colour, sureFrom < sureTo && x >= sureFirst && x <= sureLast);
        }
    }
}

QString ReferenceLayer::firstDifference(const QImage& layer) const {
    if (layer.size() != m_device || layer.devicePixelRatio() != m_ratio ||
        layer.format() != QImage::Format_ARGB32_Premultiplied) {
        return QStringLiteral("layer %1x%2 at %3 in format %4, reference %5x%6 at %7")
            .arg(layer.width())
            .arg(layer.height())
            .arg(layer.devicePixelRatio())
            .arg(static_cast<int>(layer.format()))
            .arg(m_device.width())
            .arg(m_device.height())
            .arg(m_ratio);
    }
    const auto hex = [](QRgb v) {
        return QStringLiteral("#%1").arg(v, 8, 16, QLatin1Char('0'));
    };
    for (int y = 0; y < m_device.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < m_device.width(); ++x) {
            const auto i =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(m_device.width()) +
                static_cast<std::size_t>(x);
            if (row[x] == m_pixels[i]) {
                continue;
            }
            QString allowed = hex(m_pixels[i]);
            if (m_open[i] != 0) {
                const std::vector<QRgb>& others = m_openColours[m_open[i]];
                if (std::find(others.begin(), others.end(), row[x]) != others.end()) {
                    continue;
                }
                for (const QRgb other : others) {
                    allowed += QStringLiteral(" or ") + hex(other);
                }
            }
            return QStringLiteral("device pixel (%1, %2) is %3, the reference allows %4")
                .arg(x)
                .arg(y)
                .arg(hex(row[x]), allowed);
        }
    }
    return {};
}

} // namespace reference
