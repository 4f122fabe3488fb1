#pragma once

#include "charts/geometry.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

class QColor;

namespace canvas {

// Draws the canvas line from `from` to `to` (end pixel excluded) with QPainter
// on `image`, whose logical size is `logicalSize`: an aliased solid pen of
// `width` (at least 1) with flat caps, replacing what it covers. Answers the
// device pixels it may have touched, or nothing when no part of the line
// comes near the image.
std::optional<QRect> paintLine(QImage& image, QSize logicalSize, charts::Point from,
                               charts::Point to, std::int32_t width, const QColor& colour);

// A run of device pixels on one row of the layer.
struct Span {
    std::uint16_t y = 0;
    std::uint16_t x = 0;
    std::uint16_t length = 0;
};

// A run of device pixels that one line of a series of lines leaves showing.
struct OwnedSpan {
    std::uint16_t y = 0;
    std::uint16_t x = 0;
    std::uint16_t length = 0;
    std::uint8_t line = 0; // its place in the series
};

// What the canvas's lines rasterise to, kept as spans so that a line drawn
// again is copied in its new colour instead of rasterised again: a press draws
// the same pie lines and axes every time. A line is rasterised once by
// paintLine() on a scratch image of the layer's very geometry and read back,
// so its spans are exactly the pixels QPainter covers.
//
// Lines drawn one after another overwrite one another (the pie's all cross at
// its centre), and which pixel shows which line does not depend on their
// colours. So for a series of lines met twice the cache also keeps its
// layering: each pixel once, under the last line of the series that covers it.
//
// Everything is kept for one layer geometry and up to a bound on memory; past
// it, what the current press has not used goes. Lines are looked up in the
// order the last press drew them first, as presses repeat their lines.
class LineSpanCache {
public:
    // The device pixels of one line, and the rectangle around them.
    struct Shape {
        std::vector<Span> spans;
        QRect bounds;
        // false: only valid until the next find(), as there was no room.
        bool lasting = true;
    };

    // The longest series of lines a layering is kept for.
    static constexpr std::size_t MaxSeries = 64;
    // Bytes at a device pixel ratio of 1; a line has as many spans as it
    // has rows, so the bound grows with the ratio. A press of the charts
    // keeps some 350 kB per unit of ratio.
    static constexpr std::size_t DefaultBudget = std::size_t{1} << 20;

    explicit LineSpanCache(std::size_t budget = DefaultBudget);

    // A new press begins, on a layer of this logical size, device size and
    // device pixel ratio; a geometry other than the last forgets every line.
    void startPress(QSize logicalSize, QSize deviceSize, qreal ratio);
    // The shape of the line, rasterised on first use (no spans for a line
    // that covers no pixel of the layer). Null when it cannot be kept: Qt
    // blended its edges, or the layer is too large for spans; the caller
    // then paints it itself.
    const Shape* find(charts::Point from, charts::Point to, std::int32_t width);
    // The layering of a series of lasting shapes of this press, drawn in
    // this order; null the first time the series is met.
    const std::vector<OwnedSpan>* layering(std::span<const Shape* const> series);

    // What the kept lines and layerings take, and the bound on it for the
    // current geometry.
    std::size_t bytes() const { return m_bytes; }
    std::size_t budget() const { return m_budget; }

private:
    struct Key {
        charts::Point from;
        charts::Point to;
        std::int32_t width = 0;

        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        Shape shape;
        std::uint64_t press = 0; // the last press that drew it
        bool kept = true;        // false: painted by the caller each time
    };
    struct Layering {
        std::vector<const Shape*> series;
        std::vector<OwnedSpan> spans;
        bool made = false; // the series has been met before
        std::uint64_t press = 0;
    };

    // Paints the line on the scratch image and reads its spans back into
    // m_captured, leaving the scratch zero again; false if there is no
    // scratch to paint on. `kept` tells whether every pixel was opaque.
    bool rasterise(const Key& key, bool& kept);
    void layer(std::span<const Shape* const> series, const QRect& bounds,
               std::vector<OwnedSpan>& spans);
    bool makeRoom(std::size_t bytes);
    static std::size_t cost(const Shape& shape);
    static std::size_t cost(const Layering& layering);

    std::size_t m_budgetPerRatio;
    std::size_t m_budget;
    std::size_t m_bytes = 0;
    std::unordered_map<Key, Entry, KeyHash> m_entries;
    // Keyed by a hash of the series; a clash replaces the older one.
    std::unordered_map<std::uint64_t, Layering> m_layerings;
    // The lines of the last press and of this one, in drawing order.
    std::vector<std::pair<Key, Entry*>> m_previous;
    std::vector<std::pair<Key, Entry*>> m_current;
    std::size_t m_position = 0; // in m_previous
    std::uint64_t m_press = 0;

    QSize m_logicalSize;
    QSize m_deviceSize;
    qreal m_ratio = 1.0;
    QImage m_scratch; // zero but while a line is read back
    std::vector<Span> m_captured;
    QRect m_capturedBounds;
    Shape m_transient;                  // a line read back when there was no room to keep it
    std::vector<std::uint8_t> m_owners; // which line shows where, while layering
};

} // namespace canvas
