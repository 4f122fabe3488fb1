/*
 * Keeps a list of runs in text order, each telling where in the store its characters lie. remove()
 * and insert() first split runs so that the edit falls on run borders, then change whole runs,
 * then join neighbours that follow on in the store. Places given out by take() are not given out
 * again until reset(), so runs that were removed can be put back with their old origins.
 */
#include "ui/field/text_origins.h"

#include <algorithm>

namespace ui {

void TextOrigins::reset(qsizetype length, qsizetype lineBreaks) {
    m_runs.clear();
    m_next = 0;
    // reset(5, 2) gives the run {5, 0} and leaves m_next at 7; an empty text gets no run.
    if (length > 0)
        m_runs.push_back({length, take(length)});
    take(lineBreaks);
}

qsizetype TextOrigins::take(qsizetype length) {
    const qsizetype origin = m_next;
    m_next += length;
    return origin;
}

std::size_t TextOrigins::split(qsizetype position) {
    qsizetype start = 0;
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        // A copy, as the length from before the cut is still needed below. Splitting {10, 100} at
        // 4 gives {4, 100} and {6, 104}.
        const Run run = m_runs[i];
        if (position == start)
            return i;
        if (position < start + run.length) {
            const qsizetype head = position - start;
            m_runs[i].length = head;
            m_runs.insert(m_runs.begin() + std::ptrdiff_t(i) + 1,
                          Run{run.length - head, run.origin + head});
            return i + 1;
        }
        start += run.length;
    }
    return m_runs.size();
}

void TextOrigins::joinAround(std::size_t index) {
    // Runs that follow on in the store become one again.
    const auto join = [this](std::size_t first) {
        if (first + 1 >= m_runs.size())
            return;
        Run& a = m_runs[first];
        const Run& b = m_runs[first + 1];
        if (a.origin + a.length == b.origin) {
            a.length += b.length;
            m_runs.erase(m_runs.begin() + std::ptrdiff_t(first) + 1);
        }
    };
    // The later pair first: joining it leaves the index of the earlier pair right.
    join(index);
    if (index > 0)
        join(index - 1);
}

std::vector<TextOrigins::Run> TextOrigins::runs(qsizetype position, qsizetype length) const {
    std::vector<Run> result;
    qsizetype start = 0;
    const qsizetype stop = position + length;
    for (const Run& run : m_runs) {
        const qsizetype end = start + run.length;
        const qsizetype from = std::max(start, position);
        const qsizetype to = std::min(end, stop);
        if (from < to)
            result.push_back({to - from, run.origin + (from - start)});
        if (end >= stop)
            break;
        start = end;
    }
    return result;
}

void TextOrigins::remove(qsizetype position, qsizetype length) {
    if (length <= 0)
        return;
    const std::size_t first = split(position);
    // Split after `first`: a cut further on leaves that index right, while the other order could
    // shift `last`.
    const std::size_t last = split(position + length);
    m_runs.erase(m_runs.begin() + std::ptrdiff_t(first), m_runs.begin() + std::ptrdiff_t(last));
    if (first > 0)
        joinAround(first - 1);
}

void TextOrigins::insert(qsizetype position, const std::vector<Run>& runs) {
    if (runs.empty())
        return;
    const std::size_t at = split(position);
    m_runs.insert(m_runs.begin() + std::ptrdiff_t(at), runs.begin(), runs.end());
    // The far end first, so that a join there does not shift `at`. Putting {4, 3} back between {3,
    // 0} and {2, 7} leaves one run, {9, 0}.
    joinAround(at + runs.size() - 1);
    if (at > 0)
        joinAround(at - 1);
}

} // namespace ui
