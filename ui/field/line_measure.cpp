#include "ui/field/line_measure.h"

#include "ui/field/item_walk.h"
#include "ui/field/qt_rules.h"

#include <QTextLayout>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ui {

namespace {

using qtrules::runScriptOf;

// Whether any code unit of `view` is U+0300 or above: below that every
// character is Latin or Common and written left to right.
bool mayHoldRightToLeft(QStringView view) {
    const char16_t* at = view.utf16();
    const char16_t* const end = at + view.size();
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi16(0x02ff);
    for (; end - at >= 8; at += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i over = _mm_subs_epu16(units, below);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(over, _mm_setzero_si128())) != 0xffff)
            return true;
    }
#endif
    for (; at < end; ++at)
        if (*at > 0x02ff)
            return true;
    return false;
}

} // namespace

bool LineMeasure::spend(qsizetype from, qsizetype length, qsizetype weight) {
    if (m_budget == std::numeric_limits<qsizetype>::max())
        return true;
    if (m_overBudget || length > m_budget / weight) {
        m_overBudget = true;
        return false;
    }
    m_budget -= length * weight;
    qsizetype marks = 0;
    for (qsizetype i = from; i < from + length; ++i) {
        marks = m_text.at(i).isMark() ? marks + 1 : 0;
        if (marks > kBoundedMarks) {
            m_overBudget = true;
            return false;
        }
    }
    return true;
}

bool LineMeasure::rightToLeftLine() {
    LineFacts& known = m_tables.knownLine;
    if (known.revision == m_text.revision() && known.start == m_lineStart &&
        known.end == m_lineEnd && known.wholeLine >= 0)
        return known.wholeLine != 0;
    const bool whole = lookOverLine();
    known = {m_text.revision(), m_lineStart, m_lineEnd, whole ? 1 : 0};
    return whole;
}

bool LineMeasure::lookOverLine() {
    const auto [before, after] = m_text.parts();
    const qsizetype split = before.size();
    const auto check = [&](QStringView view, qsizetype base) {
        if (!mayHoldRightToLeft(view))
            return false;
        for (qsizetype i = 0; i < view.size(); ++i) {
            const char16_t c = view[i].unicode();
            if (c < 0x0300)
                continue;
            if (QChar::isHighSurrogate(c)) {
                const char32_t u = codePointAt(m_text, base + i, m_lineEnd);
                if (u > 0xffff &&
                    (isRightToLeft(QChar::direction(u)) ||
                     (runScriptOf(u) >= 0 && std::find(kScripts.begin(), kScripts.end(),
                                                       QChar::script(u)) == kScripts.end())))
                    return true;
            } else if (m_tables.advance(c) == kWholeLine) {
                return true;
            }
        }
        return false;
    };
    if (m_lineStart < split &&
        check(before.sliced(m_lineStart, std::min(m_lineEnd, split) - m_lineStart), m_lineStart))
        return true;
    if (m_lineEnd > split) {
        const qsizetype start = std::max(m_lineStart, split);
        return check(after.sliced(start - split, m_lineEnd - start), start);
    }
    return false;
}

std::int64_t LineMeasure::wholeLine(qsizetype from, qsizetype to, Goal& goal) {
    if (!spend(m_lineStart, m_lineEnd - m_lineStart, kWholeLineWeight)) {
        goal.found = to;
        return 0;
    }
    const QTextLayout& layout =
        m_tables.wholeLine(m_text.mid(m_lineStart, m_lineEnd - m_lineStart));
    const std::int64_t origin = fixedX(layout, from - m_lineStart);
    if (goal.target == std::numeric_limits<std::int64_t>::max())
        return fixedX(layout, to - m_lineStart) - origin;
    for (qsizetype p = from; p < to; p = clusterEnd(m_text, p + 1)) {
        if (fixedX(layout, p - m_lineStart) - origin >= goal.target) {
            goal.found = p;
            return 0;
        }
    }
    goal.found = to;
    return 0;
}

bool LineMeasure::plainSum(qsizetype from, qsizetype to, Goal& goal, std::int64_t& sum) {
    // Characters of the font's own with no kerning between them: a sum. Any
    // other character, a ligature or a kerned pair sends the whole to walk().
    // (Some 1.2 ns a character: the sum and the bounds are kept in locals,
    // which nothing the loop writes to can change, and a pair already
    // measured is read from the table inline.)
    sum = 0;
    const auto [before, after] = m_text.parts();
    const qsizetype split = before.size();
    const char16_t* const parts[2] = {before.utf16(), after.utf16()};
    const qsizetype lineEnd = m_lineEnd;
    const std::int64_t target = goal.target;
    char16_t c = m_text.at(from).unicode();
    std::int32_t advance = m_tables.advance(c);
    if (advance < 0 || startsInLigature(from))
        return false;
    std::int64_t total = 0;
    for (qsizetype i = from; i < to; ++i) {
        // The next unit, which the kerning of this one depends on.
        const bool hasNext = i + 1 < lineEnd;
        const char16_t next =
            hasNext ? (i + 1 < split ? parts[0][i + 1] : parts[1][i + 1 - split]) : char16_t(0);
        std::int32_t nextAdvance = 0;
        if (hasNext) {
            nextAdvance = m_tables.advance(next);
            if (nextAdvance < 0 || m_tables.naturalPair(c, next) != 0)
                return false;
        }
        total += advance;
        if (total >= target) {
            goal.found = i + 1;
            sum = total;
            return true;
        }
        c = next;
        advance = nextAdvance;
    }
    sum = total;
    return true;
}

int LineMeasure::laterScript(qsizetype from, qsizetype& letterAt) {
    // The first letter on from `from`; kept, for the items before it ask too.
    if (m_laterFrom < 0 || from < m_laterFrom || (m_laterAt >= 0 && from > m_laterAt)) {
        m_laterFrom = from;
        m_laterAt = -1;
        m_laterScript = -1;
        // (A bounded measurement looks only so far ahead.)
        const qsizetype ahead = m_budget == std::numeric_limits<qsizetype>::max()
                                    ? m_lineEnd
                                    : std::min(m_lineEnd, from + kBoundedLookAhead);
        for (qsizetype j = from; j < ahead; ++j) {
            const int script = m_tables.runScript(codePointAt(m_text, j, m_lineEnd));
            if (script >= 0) {
                m_laterAt = j;
                m_laterScript = script;
                break;
            }
        }
        if (m_laterAt < 0 && ahead < m_lineEnd) {
            m_laterFrom = -1; // unknown, so not kept
            m_overBudget = true;
        }
    }
    letterAt = m_laterAt;
    return m_laterScript;
}

qsizetype LineMeasure::searchItem(const ItemLayout& layout, qsizetype from, qsizetype to,
                                  std::int64_t base, std::int64_t target) {
    // An item of a left-to-right line: x grows along it. The first unit that
    // reaches the target, then the end of the character it lies in.
    qsizetype low = from + 1;
    qsizetype high = to;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (base + layout.x(middle) >= target)
            high = middle;
        else
            low = middle + 1;
    }
    return std::min(to, clusterEnd(m_text, low));
}

std::int64_t LineMeasure::walk(qsizetype from, qsizetype to, Goal& goal) {
    ItemWalk items(m_tables, m_text, m_lineStart, m_lineEnd, from, lookBack());
    if (items.unknown()) {
        m_overBudget = true;
        goal.found = to;
        return 0;
    }
    std::int64_t sum = 0;
    std::int64_t lineX = -1; // the x of `from` in its line, once a tab needs it
    qsizetype position = from;
    items.take(position);
    while (position < to) {
        // A bounded measurement walks so far at most (some 20 ns a unit).
        if (m_budget != std::numeric_limits<qsizetype>::max() && position - from > kBoundedWalk)
            m_overBudget = true;
        // One item's part: [position, partEnd) of the item [itemStart, itemEnd).
        const qsizetype itemStart = items.itemStart();
        int script = items.script();
        qsizetype letterAt = items.letterAt();
        if (script < 0 && !m_overBudget)
            script = laterScript(position, letterAt);
        if (m_overBudget) {
            goal.found = to;
            return 0;
        }
        // The item's script among those summed (a line with letters of any
        // other script is laid out whole).
        int scriptClass = 0;
        for (int i = 1; i < kScriptCount; ++i)
            if (script == int(kScripts[std::size_t(i)]))
                scriptClass = i;
        std::int64_t partSum = 0;
        bool complex = false;
        qsizetype j = position;
        qsizetype itemEnd = m_lineEnd;
        char16_t c = m_text.at(j).unicode();
        std::int32_t advance = m_tables.advance(c);
        complex = advance < 0 || (position == from && startsInLigature(from));
        for (;;) {
            const qsizetype next = j + 1;
            if (next >= m_lineEnd) {
                itemEnd = m_lineEnd;
                if (!complex)
                    partSum += advance;
                break;
            }
            if (items.take(next)) {
                itemEnd = next;
                if (!complex && j < to)
                    partSum += advance;
                break;
            }
            if (!complex) {
                const char16_t n = m_text.at(next).unicode();
                const std::int32_t nextAdvance = m_tables.advance(n);
                if (nextAdvance < 0 && next <= to) {
                    complex = true;
                } else if (j < to) {
                    std::int16_t kerning =
                        nextAdvance < 0 ? std::int16_t(0) : m_tables.pair(scriptClass, c, n);
                    if (kerning == kUnmodelable) {
                        complex = true;
                    } else {
                        partSum += advance + kerning;
                        if (sum + partSum >= goal.target) {
                            goal.found = next;
                            return 0;
                        }
                    }
                }
                c = n;
                advance = nextAdvance;
            }
            j = next;
            if (!complex && j >= to) {
                // Past the range with nothing to lay out: the item's end is
                // of no concern.
                itemEnd = -1;
                break;
            }
        }
        const qsizetype partEnd = itemEnd < 0 ? to : std::min(itemEnd, to);
        if (!complex) {
            if (sum + partSum >= goal.target) {
                goal.found = partEnd;
                return 0;
            }
            sum += partSum;
        } else if (itemEnd == itemStart + 1 && m_text.at(itemStart) == u'\t') {
            // A tab reaches to the next tab stop from where it stands in its line.
            if (lineX < 0) {
                Goal none{std::numeric_limits<std::int64_t>::max()};
                LineMeasure before(*this);
                lineX = from == m_lineStart ? 0 : before.measure(m_lineStart, from, none);
                if (before.overBudget()) {
                    m_overBudget = true;
                    goal.found = to;
                    return 0;
                }
            }
            const std::int64_t x = lineX + sum;
            const std::int64_t tab = (x / m_tables.tabStop + 1) * m_tables.tabStop - x;
            if (sum + tab >= goal.target) {
                goal.found = partEnd;
                return 0;
            }
            sum += tab;
        } else {
            if (!spend(itemStart, itemEnd - itemStart)) {
                goal.found = to;
                return 0;
            }
            const ItemLayout layout(m_tables, m_text, itemStart, itemEnd, letterAt, m_lineEnd);
            const std::int64_t start = layout.x(position);
            if (sum + layout.x(partEnd) - start >= goal.target) {
                goal.found = searchItem(layout, position, partEnd, sum - start, goal.target);
                return 0;
            }
            sum += layout.x(partEnd) - start;
        }
        position = partEnd;
    }
    goal.found = to;
    return sum;
}

std::int64_t LineMeasure::measure(qsizetype from, qsizetype to, Goal& goal) {
    if (from >= to || goal.target <= 0) {
        goal.found = from;
        return 0;
    }
    if (rightToLeftLine())
        return wholeLine(from, to, goal);
    std::int64_t sum = 0;
    if (plainSum(from, to, goal, sum)) {
        if (goal.found < 0)
            goal.found = to;
        return sum;
    }
    goal.found = -1;
    return walk(from, to, goal);
}

std::int64_t LineMeasure::naturalWidth(qsizetype from, qsizetype to) {
    if (rightToLeftLine()) {
        if (!spend(m_lineStart, m_lineEnd - m_lineStart, kWholeLineWeight))
            return 0;
        const QTextLayout& layout =
            m_tables.wholeLine(m_text.mid(m_lineStart, m_lineEnd - m_lineStart));
        return std::llround(layout.lineAt(0).naturalTextWidth() * 64);
    }
    Goal none{std::numeric_limits<std::int64_t>::max()};
    const std::int64_t end = measure(from, to, none);
    if (to <= from)
        return end;
    // Qt's width of a line is the x of its end and what its last glyph
    // overhangs it by (a final "f"), or the hyphen a final soft hyphen shows:
    // taken from Qt's layout of the line's last characters, from the start
    // of their item when it is near (so that the item is Qt's own), in their
    // run's script.
    const ItemWalk items(m_tables, m_text, m_lineStart, m_lineEnd, to, lookBack());
    if (items.unknown()) {
        m_overBudget = true;
        return 0;
    }
    const qsizetype tailStart =
        std::max(items.itemStart(), clusterStart(m_text, std::max(from, to - 16)));
    QString tail;
    if (items.letterAt() >= 0) {
        const qsizetype letter = items.letterAt();
        tail = m_text.mid(letter, m_text.at(letter).isHighSurrogate() ? 2 : 1);
        tail += QChar(0xfffc);
    }
    tail += m_text.mid(tailStart, to - tailStart);
    return end + m_tables.tailOverhang(tail);
}

} // namespace ui
