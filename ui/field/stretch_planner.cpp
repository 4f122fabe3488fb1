#include "ui/field/stretch_planner.h"

#include "ui/field/text_navigation.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

// Texts up to this long go to the box whole, unless a letter in them has
// more than kMarks marks: Qt's box answers each key within a frame then
// (bench_long_text --bare: a line of 4 Ki digits, Arabic or emoji 2-5 ms a
// key, of CJK 11 ms; 16 Ki of CJK take it 43 ms, a letter with 4 Ki marks
// 62 ms), and the box is Qt's own, exact by construction
// (StretchPlanner::kWholeText).
// A longer text goes to the box this many characters either side of the
// cursor, which stays at least kMargin from an edge of the stretch that is
// not an end of the text: far more than the field can show at a time.
// Both count characters that take room: zero-width ones (combining marks,
// zero-width spaces and joiners) come along as many as there are, up to
// kReach code units a side. (kMargin: StretchPlanner::kMargin.)
constexpr qsizetype kHalfStretch = 1024;
constexpr qsizetype kReach = qsizetype{1} << 16;
// A run written right to left goes to the box whole up to this many code
// units either side of the cursor.
constexpr qsizetype kRun = 2048;
// The box is given no more than kMarksGivenToLayout combining marks in a
// row: a longer cluster is cut, and its piece drawn alone.
constexpr qsizetype kMarks = kMarksGivenToLayout;
// How far along a line the field measures where Qt's box would draw a
// place; past that, a piece of a line is drawn from a whole pixel and the
// next line's piece is left out.
constexpr qsizetype kMeasured = qsizetype{1} << 23;

// A place near `at` (going towards `limit`, back or on) just after a space,
// where a piece of a line can start and be laid out as in its whole line:
// glyphs join (ligatures) and kern within a word, not across a space.
// `at` itself when there is none near.
qsizetype afterSpace(const TextBuffer& text, qsizetype at, qsizetype limit, int step) {
    constexpr qsizetype near = 64;
    for (qsizetype p = at, n = 0; n < near && (step < 0 ? p > limit : p < limit); p += step, ++n) {
        if (p > 0 && text.at(p - 1) == u' ')
            return p;
    }
    return at;
}

// From `from` back towards `limit`, past `count` characters that take room,
// and never past more than kMarks combining marks in a row.
qsizetype stepBack(const TextBuffer& text, qsizetype from, qsizetype limit, qsizetype count) {
    const qsizetype floor = std::max(limit, from - kReach);
    qsizetype at = from;
    qsizetype marks = 0;
    while (at > floor && count > 0) {
        marks = text.at(at - 1).isMark() ? marks + 1 : 0;
        if (marks > kMarks)
            break;
        --at;
        if (StretchPlanner::takesRoom(text.at(at)))
            --count;
    }
    return at;
}

qsizetype stepForward(const TextBuffer& text, qsizetype from, qsizetype limit, qsizetype count) {
    const qsizetype ceiling = std::min(limit, from + kReach);
    qsizetype at = from;
    qsizetype marks = 0;
    while (at < ceiling && count > 0) {
        marks = text.at(at).isMark() ? marks + 1 : 0;
        if (marks > kMarks)
            break;
        if (StretchPlanner::takesRoom(text.at(at)))
            --count;
        ++at;
    }
    return at;
}

// The start or the end of the character `at` lies in, where it is near;
// else `at` itself, where the box's piece cuts the character (a letter
// with more marks than Qt shapes quickly: some 12 µs a mark).
qsizetype edgeNear(const TextBuffer& text, qsizetype at, bool forward) {
    const qsizetype from = std::max<qsizetype>(0, at - 2 * kMarks);
    const qsizetype to = std::min(text.size(), at + 2 * kMarks);
    const QString piece = text.mid(from, to - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
    finder.setPosition(at - from);
    if (finder.isAtBoundary())
        return at;
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    const bool certain = forward ? (found >= 0 && found < piece.size()) || to == text.size()
                                 : found > 0 || from == 0;
    if (!certain)
        return at;
    return found < 0 ? text.size() : from + found;
}

qsizetype nearClusterStart(const TextBuffer& text, qsizetype at) {
    return edgeNear(text, at, false);
}

qsizetype nearClusterEnd(const TextBuffer& text, qsizetype at) {
    return edgeNear(text, at, true);
}

} // namespace

bool StretchPlanner::takesRoom(QChar c) {
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return false;
    default:
        return !c.isLowSurrogate();
    }
}

// How many characters that take room lie in from..to, counted up to `enough`.
qsizetype StretchPlanner::roomBetween(const TextBuffer& text, qsizetype from, qsizetype to,
                                      qsizetype enough) {
    qsizetype count = 0;
    for (qsizetype at = from; at < to && count < enough && at < from + kReach; ++at) {
        if (takesRoom(text.at(at)))
            ++count;
    }
    return count;
}

std::optional<qreal> StretchPlanner::drawnFromLineStart(const TextBuffer& text, const QFont& font,
                                                        qsizetype lineStart, qsizetype position) {
    if (m_place || m_unmeasured) {
        const qsizetype changed = std::exchange(m_firstChange, kUnchanged);
        if (m_place && changed < m_place->position)
            m_place.reset();
        if (m_unmeasured && changed < m_unmeasured->position)
            m_unmeasured.reset();
    }
    const TextWidths& measure = widths(font);
    std::optional<qreal> x;
    if (m_place && m_place->lineStart == lineStart &&
        std::abs(position - m_place->position) <= kMeasured) {
        const std::optional<qreal> step =
            position >= m_place->position ? measure.boundedWidth(text, m_place->position, position)
                                          : measure.boundedWidth(text, position, m_place->position);
        if (step)
            x = position >= m_place->position ? m_place->x + *step : m_place->x - *step;
    } else if (position - lineStart <= kMeasured &&
               !(m_unmeasured && m_unmeasured->lineStart == lineStart &&
                 position >= m_unmeasured->position)) {
        // (Not again where a measure from the line's start to a place before
        // this one was too costly: this one is more so.)
        x = measure.boundedWidth(text, lineStart, position);
        if (!x)
            m_unmeasured = LinePlace{lineStart, position, 0};
    }
    if (x)
        m_place = LinePlace{lineStart, position, *x};
    return x;
}

StretchPlanner::Arrangement StretchPlanner::arrange(const FieldText& whole, const QFont& font,
                                                    qsizetype position, qsizetype firstChange) {
    // What changed is kept until the places measured across a line are
    // next looked at.
    m_firstChange = std::min(m_firstChange, firstChange);
    const TextBuffer& text = whole.buffer();
    const qsizetype size = text.size();
    Arrangement a;
    a.lineStart = lineStart(text, position);
    if (fitsWhole(whole)) {
        a.stop = size;
        return a;
    }
    const qsizetype lineEnd = ui::lineEnd(text, position);
    // Never a part of a character at an edge, however many code units it
    // takes (a surrogate pair, a letter with thousands of marks).
    qsizetype around = position; // the stretch holds at least around..beyond
    qsizetype beyond = position;
    if (whole.hasRightToLeft()) {
        // What lies next to the cursor on screen is not what lies next to it
        // in the text where a run that is not written left to right holds
        // it: the run is reversed whole. So the stretch holds all of such a
        // run up to kRun a side, and its surroundings; a longer run is cut
        // (Qt would lay it out again at every key and blink: some 0.25 µs a
        // character of Arabic), and the box shows its piece reversed alone.
        const auto leftToRight = [&](qsizetype at) {
            return text.at(at).direction() == QChar::DirL;
        };
        qsizetype runStart = position;
        while (runStart > a.lineStart && position - runStart < kRun && !leftToRight(runStart - 1))
            --runStart;
        qsizetype runEnd = position;
        while (runEnd < lineEnd && runEnd - position < kRun && !leftToRight(runEnd))
            ++runEnd;
        around = runStart;
        beyond = runEnd;
    }
    const qsizetype back =
        nearClusterStart(text, stepBack(text, around, a.lineStart, kHalfStretch));
    const qsizetype forward = nearClusterEnd(text, stepForward(text, beyond, size, kHalfStretch));
    const auto cutAt = [&](qsizetype at) {
        return at > 0 && at < size && text.at(at) != u'\n' && text.at(at - 1) != u'\n';
    };
    if (back == a.lineStart) {
        // From the line's start: from the line break before it, the lines
        // above being out of view; every line is drawn from its start, so
        // the stretch may run on over the lines after it.
        a.start = a.lineStart > 0 ? a.lineStart - 1 : 0;
        a.stop = forward;
        if (a.stop > lineEnd && a.stop < size) {
            // The next line as far across as this one reaches.
            const qsizetype nextStart = lineEnd + 1;
            const qsizetype across = roomBetween(text, a.lineStart, position, kReach) + kMargin;
            a.stop = std::max(
                a.stop, nearClusterEnd(text, stepForward(text, nextStart,
                                                         ui::lineEnd(text, nextStart), across)));
        }
        a.cutEnd = cutAt(a.stop);
        if (a.stop < lineEnd) {
            // This line is cut: the next one's piece, from its start.
            const qsizetype nextStart = lineEnd + 1;
            const qsizetype held = roomBetween(text, a.lineStart, a.stop, kReach);
            if (nextStart < size)
                a.next = Arrangement::Next{
                    nextStart,
                    nearClusterEnd(
                        text, stepForward(text, nextStart, ui::lineEnd(text, nextStart), held)),
                    true,
                    {}};
            else if (lineEnd < size)
                a.next = Arrangement::Next{nextStart, nextStart, true, {}};
        }
        return a;
    }
    // From within a long line: after a blank as wide as what is left out.
    a.start = afterSpace(text, back, a.lineStart, -1);
    a.lead = a.lineStart > 0;
    a.cutStart = true;
    a.stop = std::min(forward, lineEnd);
    a.cutEnd = a.stop < lineEnd;
    if (a.stop == lineEnd && lineEnd < size)
        ++a.stop; // with its line break: the next line starts the box's next
    const std::optional<qreal> x = whole.hasRightToLeft()
                                       ? std::nullopt
                                       : drawnFromLineStart(text, font, a.lineStart, a.start);
    if (!x)
        return a;
    const qreal left = std::floor(*x);
    a.indent = *x - left;
    a.left = left;
    if (lineEnd < size) {
        // The next line's piece under it, from the first place drawn past
        // `left`, and as far across.
        // (Left out where that line is one too costly to measure.)
        const qsizetype nextStart = lineEnd + 1;
        const qsizetype nextEnd = ui::lineEnd(text, nextStart);
        const std::optional<qsizetype> reached =
            widths(font).boundedPositionAt(text, nextStart, nextEnd, left);
        if (!reached)
            return a;
        const qsizetype from = afterSpace(text, *reached, nextEnd, 1);
        const qsizetype held = roomBetween(text, a.start, a.stop, kReach) + kMargin;
        Arrangement::Next next{from,
                               nearClusterEnd(text, stepForward(text, from, nextEnd, held)),
                               a.stop <= lineEnd,
                               {}};
        if (from > nextStart && from < nextEnd) {
            const std::optional<qreal> before = widths(font).boundedWidth(text, nextStart, from);
            if (!before)
                return a;
            next.indent = *before - left;
        }
        a.next = next;
    }
    return a;
}

bool StretchPlanner::fitsWhole(const FieldText& text) const {
    // Short, and no letter with more marks than the box is given.
    if (text.size() > kWholeText)
        return false;
    if (m_fitsRevision != text.revision()) {
        m_fitsRevision = text.revision();
        m_fits = true;
        qsizetype marks = 0;
        for (qsizetype at = 0; at < text.size() && m_fits; ++at) {
            marks = text.at(at).isMark() ? marks + 1 : 0;
            m_fits = marks <= kMarks;
        }
    }
    return m_fits;
}

const TextWidths& StretchPlanner::widths(const QFont& font) {
    if (!m_widths || m_widths->font() != font)
        m_widths.emplace(font);
    return *m_widths;
}

} // namespace ui
