#include "canvas/line_spans.h"

#include "canvas/pixel_geometry.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace canvas {

namespace {

// Device pixel coordinate v * ratio, rounded down or up, held within 0..limit.
int toDevice(double v, qreal ratio, int limit, bool up) {
    const double scaled = up ? std::ceil(v * ratio) : std::floor(v * ratio);
    return static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(limit)));
}

// Opaque pixels only: a pixel Qt blended would not come out the same when
// its spans are copied in another colour.
constexpr std::uint32_t Covered = 0xffffffffU;

constexpr int MaxSpanCoordinate = std::numeric_limits<std::uint16_t>::max();

// Enough for the lines of many presses of a scaled window, while a history
// of one press long is all the order of lookups needs.
constexpr std::size_t MaxRecordedLines = 1 << 16;

// The most device pixels a series may spread over to be layered (a map of
// one byte each): the pie at a ratio of 4 is a quarter of it.
constexpr std::int64_t MaxLayeredArea = std::int64_t{1} << 20;

} // namespace

std::optional<QRect> paintLine(QImage& image, QSize logicalSize, charts::Point from,
                               charts::Point to, std::int32_t width, const QColor& colour) {
    const std::optional<QLineF> line = lineOnLayer(from, to, width, logicalSize);
    if (!line) {
        return std::nullopt;
    }
    width = std::max(width, 1);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // One drawLine per segment: polylines through far points come out shifted.
    painter.drawLine(*line);
    painter.end();

    // The pen reaches half its width beside the line and nothing past its
    // ends; the margin leaves room to spare.
    const double margin = static_cast<double>(width) + 2.0;
    const QRectF around =
        QRectF(line->p1(), line->p2()).normalized().adjusted(-margin, -margin, margin, margin);
    const qreal ratio = image.devicePixelRatio();
    const int left = toDevice(around.left(), ratio, image.width(), false);
    const int right = toDevice(around.right(), ratio, image.width(), true);
    const int top = toDevice(around.top(), ratio, image.height(), false);
    const int bottom = toDevice(around.bottom(), ratio, image.height(), true);
    if (left >= right || top >= bottom) {
        return std::nullopt;
    }
    return QRect(left, top, right - left, bottom - top);
}

std::size_t LineSpanCache::KeyHash::operator()(const Key& key) const {
    // FNV-1a over the five words.
    std::uint64_t hash = 0xcbf29ce484222325U;
    for (const std::int32_t word : {key.from.x, key.from.y, key.to.x, key.to.y, key.width}) {
        hash = (hash ^ static_cast<std::uint32_t>(word)) * 0x100000001b3U;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

LineSpanCache::LineSpanCache(std::size_t budget)
    : m_budgetPerRatio(budget)
    , m_budget(budget) {}

void LineSpanCache::startPress(QSize logicalSize, QSize deviceSize, qreal ratio) {
    if (logicalSize != m_logicalSize || deviceSize != m_deviceSize || ratio != m_ratio) {
        m_entries.clear();
        m_layerings.clear();
        m_previous.clear();
        m_current.clear();
        m_bytes = 0;
        m_scratch = QImage();
        m_logicalSize = logicalSize;
        m_deviceSize = deviceSize;
        m_ratio = ratio;
        m_budget = static_cast<std::size_t>(static_cast<double>(m_budgetPerRatio) *
                                            std::max(ratio, qreal{1}));
    }
    // A press that drew no line (a clear right after a clear) leaves the
    // order of the last one to follow.
    if (!m_current.empty()) {
        std::swap(m_previous, m_current);
        m_current.clear();
    }
    m_position = 0;
    ++m_press;
}

const LineSpanCache::Shape* LineSpanCache::find(charts::Point from, charts::Point to,
                                                std::int32_t width) {
    if (m_deviceSize.isEmpty() || m_deviceSize.width() > MaxSpanCoordinate ||
        m_deviceSize.height() > MaxSpanCoordinate) {
        return nullptr;
    }
    const Key key{from, to, width};
    Entry* entry = nullptr;
    // A press draws what the last one drew, in the same order; a line that
    // differs (a new point of the line chart) keeps the rest in step.
    if (m_position < m_previous.size() && m_previous[m_position].first == key) {
        entry = m_previous[m_position].second;
    }
    ++m_position;
    if (entry == nullptr) {
        const auto found = m_entries.find(key);
        if (found != m_entries.end()) {
            entry = &found->second;
        }
    }
    if (entry == nullptr) {
        bool kept = false;
        if (!rasterise(key, kept)) {
            return nullptr;
        }
        Entry fresh;
        fresh.kept = kept;
        if (kept) {
            fresh.shape.spans.assign(m_captured.begin(), m_captured.end());
            fresh.shape.bounds = m_capturedBounds;
        }
        const std::size_t bytes = cost(fresh.shape);
        if (!makeRoom(bytes)) {
            // This press alone has outgrown the bound: the line is drawn
            // from what was just read back, and read back again next time.
            m_transient = std::move(fresh.shape);
            m_transient.lasting = false;
            return kept ? &m_transient : nullptr;
        }
        entry = &m_entries.emplace(key, std::move(fresh)).first->second;
        m_bytes += bytes;
    }
    entry->press = m_press;
    if (m_current.size() < MaxRecordedLines) {
        m_current.emplace_back(key, entry);
    }
    return entry->kept ? &entry->shape : nullptr;
}

bool LineSpanCache::rasterise(const Key& key, bool& kept) {
    if (m_scratch.isNull()) {
        // Zeroed by calloc: the pages no line reaches are never touched.
        const qsizetype bytesPerLine = qsizetype{m_deviceSize.width()} * 4;
        const auto size = static_cast<std::size_t>(bytesPerLine) *
                          static_cast<std::size_t>(m_deviceSize.height());
        void* data = std::calloc(size, 1);
        if (data == nullptr) {
            return false;
        }
        m_scratch = QImage(
            static_cast<uchar*>(data), m_deviceSize.width(), m_deviceSize.height(), bytesPerLine,
            QImage::Format_ARGB32_Premultiplied, [](void* info) { std::free(info); }, data);
        m_scratch.setDevicePixelRatio(m_ratio);
    }
    m_captured.clear();
    m_capturedBounds = QRect();
    kept = true;
    const std::optional<QRect> touched =
        paintLine(m_scratch, m_logicalSize, key.from, key.to, key.width, Qt::white);
    if (!touched) {
        return true;
    }
    uchar* const bits = m_scratch.bits();
    const qsizetype bytesPerLine = m_scratch.bytesPerLine();
    const int right = touched->x() + touched->width();
    for (int y = touched->y(); y < touched->y() + touched->height(); ++y) {
        auto* const row = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine);
        int x = touched->x();
        while (x < right) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            for (; x < right && row[x] != 0; ++x) {
                kept = kept && row[x] == Covered;
                row[x] = 0;
            }
            m_captured.push_back({static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(start),
                                  static_cast<std::uint16_t>(x - start)});
            m_capturedBounds |= QRect(start, y, x - start, 1);
        }
    }
    return true;
}

bool LineSpanCache::makeRoom(std::size_t bytes) {
    if (m_bytes + bytes <= m_budget) {
        return true;
    }
    // What this press has drawn stays; the rest goes. A layering this press
    // used names only lines it drew, so none names a line that went.
    std::erase_if(m_entries, [this](const auto& item) { return item.second.press != m_press; });
    std::erase_if(m_layerings, [this](const auto& item) { return item.second.press != m_press; });
    m_previous.clear();
    m_position = 0;
    m_bytes = 0;
    for (const auto& item : m_entries) {
        m_bytes += cost(item.second.shape);
    }
    for (const auto& item : m_layerings) {
        m_bytes += cost(item.second);
    }
    return m_bytes + bytes <= m_budget;
}

const std::vector<OwnedSpan>* LineSpanCache::layering(std::span<const Shape* const> series) {
    if (series.size() < 2 || series.size() > MaxSeries) {
        return nullptr;
    }
    // Layering works on a map of the series' bounds; lines strewn over a
    // large layer are copied one by one instead.
    QRect bounds;
    for (const Shape* shape : series) {
        bounds |= shape->bounds;
    }
    if (std::int64_t{bounds.width()} * bounds.height() > MaxLayeredArea) {
        return nullptr;
    }
    std::uint64_t hash = 0xcbf29ce484222325U;
    for (const Shape* shape : series) {
        hash = (hash ^ reinterpret_cast<std::uintptr_t>(shape)) * 0x100000001b3U;
    }
    const auto found = m_layerings.find(hash);
    if (found == m_layerings.end() ||
        !std::equal(series.begin(), series.end(), found->second.series.begin(),
                    found->second.series.end())) {
        // Met for the first time: noted, to be layered should it recur.
        Layering fresh;
        fresh.series.assign(series.begin(), series.end());
        fresh.press = m_press;
        if (found != m_layerings.end()) {
            m_bytes -= cost(found->second);
            m_layerings.erase(found);
        }
        const std::size_t bytes = cost(fresh);
        if (makeRoom(bytes)) {
            m_layerings.emplace(hash, std::move(fresh));
            m_bytes += bytes;
        }
        return nullptr;
    }
    Layering& kept = found->second;
    kept.press = m_press;
    if (!kept.made) {
        std::vector<OwnedSpan> spans;
        layer(series, bounds, spans);
        const std::size_t bytes = spans.capacity() * sizeof(OwnedSpan);
        if (!makeRoom(bytes)) {
            return nullptr;
        }
        kept.spans = std::move(spans);
        kept.made = true;
        m_bytes += bytes;
    }
    return &kept.spans;
}

void LineSpanCache::layer(std::span<const Shape* const> series, const QRect& bounds,
                          std::vector<OwnedSpan>& spans) {
    constexpr std::uint8_t None = 0xff;
    static_assert(MaxSeries <= None);
    const auto width = static_cast<std::size_t>(bounds.width());
    m_owners.assign(width * static_cast<std::size_t>(bounds.height()), None);
    const auto at = [&](int x, int y) {
        return static_cast<std::size_t>(y - bounds.y()) * width +
               static_cast<std::size_t>(x - bounds.x());
    };
    for (std::size_t line = 0; line < series.size(); ++line) {
        for (const Span& span : series[line]->spans) {
            std::fill_n(m_owners.begin() + static_cast<std::ptrdiff_t>(at(span.x, span.y)),
                        span.length, static_cast<std::uint8_t>(line));
        }
    }
    spans.clear();
    const int right = bounds.x() + bounds.width();
    for (int y = bounds.y(); y < bounds.y() + bounds.height(); ++y) {
        const std::uint8_t* const row = m_owners.data() + at(bounds.x(), y);
        int x = bounds.x();
        while (x < right) {
            const std::uint8_t owner = row[x - bounds.x()];
            const int start = x;
            while (x < right && row[x - bounds.x()] == owner) {
                ++x;
            }
            if (owner != None) {
                spans.push_back({static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(start),
                                 static_cast<std::uint16_t>(x - start), owner});
            }
        }
    }
    spans.shrink_to_fit();
}

std::size_t LineSpanCache::cost(const Shape& shape) {
    // The node of the map around the entry: its key, the entry, two links.
    constexpr std::size_t node = sizeof(Key) + sizeof(Entry) + 2 * sizeof(void*);
    return node + shape.spans.capacity() * sizeof(Span);
}

std::size_t LineSpanCache::cost(const Layering& layering) {
    constexpr std::size_t node = sizeof(std::uint64_t) + sizeof(Layering) + 2 * sizeof(void*);
    return node + layering.series.capacity() * sizeof(const Shape*) +
           layering.spans.capacity() * sizeof(OwnedSpan);
}

} // namespace canvas
