#include "ui/field/widest_lines.h"

#include "ui/field/text_navigation.h"

#include <algorithm>

namespace ui {

void WidestLines::measureAll(const TextBuffer& text, const Measure& measure) {
    m_count = 0;
    for (qsizetype start = 0; start <= text.size();) {
        const qsizetype stop = lineEnd(text, start);
        const Line line{start, measure(start, stop)};
        // Kept widest first: where it goes, the narrower ones after it
        // moving down, the last one falling off.
        std::size_t at = m_count;
        while (at > 0 && m_widest[at - 1].width < line.width)
            --at;
        if (at < m_widest.size()) {
            const std::size_t kept = std::min(m_count, m_widest.size() - 1);
            std::move_backward(m_widest.begin() + static_cast<std::ptrdiff_t>(at),
                               m_widest.begin() + static_cast<std::ptrdiff_t>(kept),
                               m_widest.begin() + static_cast<std::ptrdiff_t>(kept + 1));
            m_widest[at] = line;
            m_count = std::min(m_count + 1, m_widest.size());
        }
        start = stop + 1;
    }
    m_changed = -1;
    m_known = true;
}

qreal WidestLines::widestBut(const TextBuffer& text, quint64 revision, qsizetype except,
                             const Measure& measure) {
    if (!m_known || m_revision != revision) {
        measureAll(text, measure);
        m_revision = revision;
    }
    qreal widest = 0;
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_widest[i].start != except) {
            widest = m_widest[i].width;
            break;
        }
    }
    if (m_changed >= 0 && m_changed != except)
        widest = std::max(widest, measure(m_changed, lineEnd(text, m_changed)));
    return widest;
}

void WidestLines::changedWithin(qsizetype lineStart, qsizetype growth, quint64 revision) {
    if (!m_known)
        return;
    if (m_changed < 0) {
        // Its width is measured afresh from now on; the two others kept
        // are still the widest of the rest.
        const auto end = m_widest.begin() + static_cast<std::ptrdiff_t>(m_count);
        const auto found = std::find_if(m_widest.begin(), end, [lineStart](const Line& line) {
            return line.start == lineStart;
        });
        if (found != end) {
            std::move(found + 1, end, found);
            --m_count;
        }
        m_changed = lineStart;
    } else if (m_changed != lineStart) {
        return; // the revision no longer matches: all are measured again
    }
    // The lines after it moved along.
    for (std::size_t i = 0; i < m_count; ++i) {
        if (m_widest[i].start > lineStart)
            m_widest[i].start += growth;
    }
    m_revision = revision;
}

} // namespace ui
