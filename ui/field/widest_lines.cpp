/*
 * Edits are only noted, as moved positions and stretches to look at again; measuring waits for the
 * next widestBut, so edits on one stretch between two questions are measured together. That call
 * brings the list up to date, then answers from it or measures everything. Lines and stretches
 * must hold positions in the text at m_revision, and m_known is dropped when that cannot be relied
 * on.
 */
#include "ui/field/widest_lines.h"

#include "ui/field/text_navigation.h"

#include <algorithm>

namespace ui {

void WidestLines::keep(const Line& line) {
    // Kept widest first; a line that does not make it, or one pushed out,
    // raises the floor.
    const auto at = std::find_if(m_widest.begin(), m_widest.end(),
                                 [&](const Line& kept) { return kept.width < line.width; });
    // A tie does not push out a kept line: a 17th line as wide as the narrowest kept only raises
    // the floor to that width.
    if (m_widest.size() == kKept && at == m_widest.end()) {
        m_floor = std::max(m_floor, line.width);
        return;
    }
    m_widest.insert(at, line);
    if (m_widest.size() > kKept) {
        m_floor = std::max(m_floor, m_widest.back().width);
        m_widest.pop_back();
    }
}

void WidestLines::measureAll(const TextBuffer& text, const Measure& measure) {
    m_widest.clear();
    m_floor = 0;
    // The test is <= so that an empty text, or the empty line after a final "\n", is measured too:
    // "a\n" gives 0..1 and 2..2.
    for (qsizetype start = 0; start <= text.size();) {
        const qsizetype stop = lineEnd(text, start);
        keep(Line{start, stop, measure(start, stop)});
        start = stop + 1;
    }
    m_changed.clear();
    m_known = true;
}

std::optional<qreal> WidestLines::keptWidestBut(qsizetype except) const {
    for (const Line& line : m_widest) {
        // The first line not excepted is the widest kept. If it is 35 wide under a floor of 40, a
        // line left out could be wider, so there is no answer.
        if (line.start != except)
            return line.width >= m_floor ? std::optional<qreal>(line.width) : std::nullopt;
    }
    return m_floor == 0 ? std::optional<qreal>(0) : std::nullopt;
}

qreal WidestLines::widestBut(const TextBuffer& text, quint64 revision, qsizetype except,
                             const Measure& measure) {
    if (!m_known || m_revision != revision) {
        measureAll(text, measure);
        m_revision = revision;
    }
    // The lines changed since, measured again.
    for (const Span& span : m_changed) {
        const qsizetype last = lineEnd(text, std::min(span.to, text.size()));
        for (qsizetype start = lineStart(text, std::min(span.from, text.size())); start <= last;) {
            const qsizetype stop = lineEnd(text, start);
            // Two stretches may lie on one line; without this it would be listed twice.
            std::erase_if(m_widest, [start](const Line& line) { return line.start == start; });
            keep(Line{start, stop, measure(start, stop)});
            start = stop + 1;
        }
    }
    m_changed.clear();
    if (const std::optional<qreal> widest = keptWidestBut(except))
        return *widest;
    // Every line kept that counts has been edited away: all are measured.
    measureAll(text, measure);
    return keptWidestBut(except).value_or(0);
}

void WidestLines::record(qsizetype position, qsizetype removed, qsizetype added, quint64 revision) {
    m_revision = revision;
    const qsizetype growth = added - removed;
    const qsizetype stop = position + removed;
    // The lines it touched are measured again; those after it moved along.
    std::erase_if(m_widest,
                  [&](const Line& line) { return line.start <= stop && line.end >= position; });
    for (Line& line : m_widest) {
        if (line.start > stop) {
            line.start += growth;
            line.end += growth;
        }
    }
    Span joined{position, position + added};
    std::vector<Span> kept;
    for (const Span& span : m_changed) {
        if (span.to < position) {
            kept.push_back(span);
        } else if (span.from > stop) {
            kept.push_back(Span{span.from + growth, span.to + growth});
        } else {
            // An old end past the removed part moves too: a stretch 8..20 joined with that same
            // change becomes 8..23.
            joined.from = std::min(joined.from, span.from);
            joined.to = std::max(joined.to, span.to > stop ? span.to + growth : joined.to);
        }
    }
    kept.push_back(joined);
    m_changed = std::move(kept);
    if (m_changed.size() > kSpans)
        m_known = false; // edits all over: measured whole again
}

void WidestLines::changed(qsizetype position, qsizetype removed, qsizetype added,
                          quint64 revision) {
    if (!m_known)
        return;
    if (revision != m_revision + 1) {
        m_known = false; // a change not told of
        return;
    }
    record(position, removed, added, revision);
}

// A growth of 0 still counts: the empty stretch it records is widened to the whole line when
// measured.
void WidestLines::changedWithin(qsizetype lineStart, qsizetype growth, quint64 revision) {
    if (!m_known)
        return;
    // As a change at the line's start, the line measured again.
    record(lineStart, growth < 0 ? -growth : 0, growth > 0 ? growth : 0, revision);
}

} // namespace ui
