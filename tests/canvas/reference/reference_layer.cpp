/*
 * Keeps one allowed colour for each device pixel, plus an optional list of others, and checks a
 * finished image against them. Sure line pixels and fills replace whatever a pixel allowed before,
 * while unsure line pixels add the line's colour to it. The store is sized by reset(), which has
 * to come before any drawing counts; firstDifference() only reads it. Because later drawings
 * overwrite earlier ones, operations must arrive in the order the canvas gets them.
 */
#include "tests/canvas/reference/reference_layer.h"

#include "tests/canvas/reference/line_coverage.h"

#include <algorithm>
#include <cmath>

namespace reference {

namespace {

// qRgb() sets alpha to 255, so a drawn pixel, even a black one, differs from the 0 of an untouched
// one.
QRgb toPixel(charts::Colour colour) {
    return qRgb(colour.red, colour.green, colour.blue);
}

} // namespace

void ReferenceLayer::reset(QSize logicalSize, qreal ratio) {
    m_logical = logicalSize;
    m_ratio = ratio;
    // Rounded up, so that a part pixel at the right or bottom edge still counts: 455 rows at ratio
    // 1.5 give 682.5, hence 683.
    m_device = QSize(static_cast<int>(std::ceil(logicalSize.width() * ratio)),
                     static_cast<int>(std::ceil(logicalSize.height() * ratio)));
    const auto count =
        static_cast<std::size_t>(m_device.width()) * static_cast<std::size_t>(m_device.height());
    m_pixels.assign(count, 0);
    m_open.assign(count, 0);
    // Entry 0 is an unused empty list, so the first real one gets index 1 and 0 can mean none.
    m_openColours.assign(1, {});
}

std::size_t ReferenceLayer::openPixels() const {
    return static_cast<std::size_t>(
        std::count_if(m_open.begin(), m_open.end(), [](std::uint32_t i) { return i != 0; }));
}

// Does no bounds check: x and y must lie inside the device size.
void ReferenceLayer::cover(long x, long y, QRgb colour, bool surely) {
    const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_device.width()) +
                   static_cast<std::size_t>(x);
    if (surely) {
        m_pixels[i] = colour;
        // The list itself stays in m_openColours, no longer referred to, until the next reset().
        m_open[i] = 0;
        return;
    }
    // The first colour is never repeated in the list, so a pixel with a list allows at least two
    // colours, as openPixels() assumes.
    if (m_pixels[i] == colour) {
        return;
    }
    if (m_open[i] == 0) {
        // The index is read before the list is added: with only entry 0 present, the new list is
        // number 1.
        m_open[i] = static_cast<std::uint32_t>(m_openColours.size());
        m_openColours.emplace_back();
    }
    std::vector<QRgb>& colours = m_openColours[m_open[i]];
    if (std::find(colours.begin(), colours.end(), colour) == colours.end()) {
        colours.push_back(colour);
    }
}

void ReferenceLayer::line(charts::Point from, charts::Point to, std::int32_t width,
                          charts::Colour colour) {
    if (isNull()) {
        return;
    }
    const QRgb pixel = toPixel(colour);
    lineCoverage(from, to, width, m_ratio, m_device,
                 [&](long x, long y, bool surely) { cover(x, y, pixel, surely); });
}

void ReferenceLayer::fill(const charts::Rect& rect, charts::Colour colour) {
    if (isNull()) {
        return;
    }
    // The band between the edges in 64 bits, cut to the layer, then its device
    // edges: a logical edge times the ratio, halves rounded up.
    const auto band = [this](std::int32_t a, std::int32_t b, int logical, int device) {
        const auto edge = [&](std::int32_t v) {
            // Clamping comes before scaling, so edges at the int32 limits stay in range. At ratio
            // 1.5, edges 1 and 3 become 1.5 and 4.5, rounded to 2 and 5: device columns 2 to 4.
            const std::int64_t inside = std::clamp<std::int64_t>(v, 0, logical);
            const auto scaled = static_cast<long double>(inside) * m_ratio;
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
        // A fill leaves no doubt about its pixels, so their further colours are dropped.
        std::fill(m_open.begin() + row + left, m_open.begin() + row + right, 0);
    }
}

QString ReferenceLayer::firstDifference(const QImage& layer) const {
    // No layer yet, or one of no pixels: Qt's image of it is null.
    if (m_device.isEmpty()) {
        return layer.isNull() ? QString() : QStringLiteral("a layer where there is none");
    }
    // The format must match exactly, since the rows below are read as raw 32-bit pixels.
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
                // Matching any listed colour is enough; neighbouring pixels need not agree on
                // which.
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
