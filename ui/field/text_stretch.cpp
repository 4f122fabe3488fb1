#include "ui/field/text_stretch.h"

#include "ui/field/text_navigation.h"
#include "ui/field/text_widths.h"

#include "ui/field/box_indent.h"
#include "ui/field/box_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

namespace {

// Texts up to this long go to the box whole, unless a letter in them has
// more than kMarks marks: Qt's box answers each key within a frame then
// (bench_long_text --bare: a line of 4 Ki digits, Arabic or emoji 2-5 ms a
// key, of CJK 11 ms; 16 Ki of CJK take it 43 ms, a letter with 4 Ki marks
// 62 ms), and the box is Qt's own, exact by construction.
constexpr qsizetype kWholeText = 4096;
// A longer text goes to the box this many characters either side of the
// cursor, which stays at least kMargin from an edge of the stretch that is
// not an end of the text: far more than the field can show at a time.
// Both count characters that take room: zero-width ones (combining marks,
// zero-width spaces and joiners) come along as many as there are, up to
// kReach code units a side.
constexpr qsizetype kHalfStretch = 1024;
constexpr qsizetype kMargin = 256;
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

bool takesRoom(QChar c) {
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return false;
    default:
        return !c.isLowSurrogate();
    }
}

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

bool hasLineBreak(const TextBuffer& text, qsizetype from, qsizetype to) {
    // Looked for in the buffer's two parts: a removal may be megabytes.
    const auto [before, after] = text.parts();
    const auto within = [&](QStringView part, qsizetype offset) {
        const qsizetype start = std::clamp<qsizetype>(from - offset, 0, part.size());
        const qsizetype stop = std::clamp<qsizetype>(to - offset, 0, part.size());
        return part.sliced(start, stop - start).contains(u'\n');
    };
    return within(before, 0) || within(after, before.size());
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
        if (takesRoom(text.at(at)))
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
        if (takesRoom(text.at(at)))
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

// How many characters that take room lie in from..to, counted up to `enough`.
qsizetype roomBetween(const TextBuffer& text, qsizetype from, qsizetype to, qsizetype enough) {
    qsizetype count = 0;
    for (qsizetype at = from; at < to && count < enough && at < from + kReach; ++at) {
        if (takesRoom(text.at(at)))
            ++count;
    }
    return count;
}

} // namespace

TextStretch::TextStretch(QPlainTextEdit* edit, FieldText& text)
    : QObject(edit)
    , m_edit(edit)
    , m_text(text)
    , m_slack(2 * edit->document()->documentMargin()) {
    m_text.setWatcher([this](qsizetype position, QStringView removed, QStringView added) {
        if (m_changing)
            m_growth += pieceWidth(added) - pieceWidth(removed);
        m_widestLines.changed(position, removed.size(), added.size(), m_text.revision());
    });
    // Undo works on the whole text; the box's own would only know stretches.
    m_edit->document()->setUndoRedoEnabled(false);
    new BoxIndent(m_edit->document());
    m_text.setText(boxText(0, boxLength()));
    m_length = m_text.size();
    connect(m_edit->document(), &QTextDocument::contentsChange, this, &TextStretch::mirror);
    // Whatever moves the box's cursor (a key, a click, a drag and its
    // scrolling timer, the box's own edits) moves the text's cursor at once.
    connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, &TextStretch::takeCursor);
    connect(m_edit, &QPlainTextEdit::selectionChanged, this, &TextStretch::takeCursor);
    takeCursor();
}

qsizetype TextStretch::boxLength() const {
    // Less the closing separator.
    return m_edit->document()->characterCount() - 1 - m_head - m_tail;
}

QString TextStretch::boxText(qsizetype from, qsizetype length) const {
    if (length <= 0)
        return {};
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(static_cast<int>(m_head + from));
    cursor.setPosition(static_cast<int>(m_head + from + length), QTextCursor::KeepAnchor);
    // The document keeps line breaks as paragraph separators.
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

TextStretch::LineChange::LineChange(TextStretch& stretch)
    : m_stretch(stretch) {
    m_stretch.m_growth = 0;
    m_stretch.m_changing = true;
}

TextStretch::LineChange::~LineChange() {
    TextStretch& s = m_stretch;
    s.m_changing = false;
    const bool severalLines = s.m_text.lineBreaks() > 0;
    const qreal overhang = severalLines ? 0 : s.overhang(s.m_text.size());
    if (!severalLines && s.m_severalLines)
        s.m_slack.reset(); // Qt's box lays its one block out afresh
    else if (!severalLines)
        s.m_slack.changed(s.m_growth + overhang - s.m_lastOverhang);
    s.m_lastOverhang = overhang;
    s.m_severalLines = severalLines;
}

qreal TextStretch::pieceWidth(QStringView piece) {
    // A piece with a line break makes or joins lines: the text's one line,
    // if it is left one, is laid out afresh, whatever its width was.
    if (piece.isEmpty() || piece.contains(u'\n'))
        return 0;
    // Measured alone; a piece too long to measure at once only tells which
    // way the line's width went.
    constexpr qsizetype measured = qsizetype{1} << 16;
    if (piece.size() > measured)
        return static_cast<qreal>(piece.size()) * QFontMetricsF(font()).averageCharWidth();
    const TextBuffer buffer(piece);
    return widths()
        .boundedWidth(buffer, 0, buffer.size())
        .value_or(static_cast<qreal>(piece.size()) * QFontMetricsF(font()).averageCharWidth());
}

void TextStretch::setText(QStringView text) {
    m_text.setText(documentText(text));
    m_slack.reset();
    m_severalLines = m_text.lineBreaks() > 0;
    m_lastOverhang = m_severalLines ? 0 : overhang(m_text.size());
    show(m_text.size(), m_text.size(), Scroll::ToCursor);
}

qsizetype TextStretch::position() const {
    return m_text.cursor();
}

qsizetype TextStretch::anchor() const {
    return m_text.anchor();
}

QString TextStretch::selectedText() const {
    return m_text.selectedText();
}

void TextStretch::takeCursor() {
    if (m_showing)
        return;
    const QTextCursor cursor = m_edit->textCursor();
    if (m_viewKept) {
        if (cursor.position() == boxPlace(m_text.cursor()) &&
            cursor.anchor() == boxPlace(m_text.anchor()))
            return;         // as it was set
        m_viewKept = false; // moved in the box: a click
    }
    qsizetype anchor = textPosition(cursor.anchor());
    // An anchor past what the box holds is drawn at its edge, and stays
    // where it is for as long as the box keeps a selection from that edge.
    const qsizetype kept = m_text.anchor();
    if (cursor.hasSelection() && cursor.anchor() == boxPlace(kept))
        anchor = kept;
    // (Where the box edited, its cursor stays where the edit left it, also
    // within a letter, as Qt's does.)
    const qsizetype position = textPosition(cursor.position());
    if (m_changed)
        m_text.select(anchor, position);
    else
        m_text.select(snapped(anchor), snapped(position));
}

qsizetype TextStretch::snapped(qsizetype position) const {
    // At an edge that cuts a character (a letter with more marks than the
    // box is given), the whole character's edge on that side.
    // (Kept for the anchor and the cursor, often at the same edge: the edge of
    // a letter with millions of marks takes milliseconds to find.)
    const TextBuffer& text = m_text.buffer();
    const bool atStart = position == m_start && m_start > 0;
    if (!atStart && !(position == end() && end() < text.size()))
        return position;
    if (m_snap.revision != text.revision() || m_snap.from != position) {
        m_snap = {text.revision(), position,
                  atStart ? clusterStart(text, position) : clusterEnd(text, position)};
    }
    return m_snap.to;
}

int TextStretch::boxPlace(qsizetype at) const {
    if (at <= m_start)
        return m_head;
    if (at <= end())
        return m_head + static_cast<int>(at - m_start);
    const int stretchEnd = m_head + static_cast<int>(m_length);
    const bool inNext = m_nextLength >= 0 && at >= m_nextStart;
    if (inNext && at <= m_nextStart + m_nextLength)
        return stretchEnd + m_nextHead + static_cast<int>(at - m_nextStart);
    // Past all the box holds: after the box's own closing line break, out of
    // view; else at the edge it lies past.
    if (m_closing && at > (m_nextLength >= 0 ? m_nextStart + m_nextLength : end()))
        return m_head + static_cast<int>(m_length) + m_tail;
    return inNext ? stretchEnd + m_nextHead + static_cast<int>(m_nextLength) : stretchEnd;
}

qsizetype TextStretch::textPosition(int boxPosition) const {
    const qsizetype inStretch = boxPosition - m_head;
    if (inStretch <= 0)
        return m_start;
    if (inStretch <= m_length || m_nextLength < 0)
        return m_start + std::min(inStretch, m_length);
    // In the next line's piece, its blank counting as its start.
    return m_nextStart + std::clamp<qsizetype>(inStretch - m_length - m_nextHead, 0, m_nextLength);
}

void TextStretch::select(qsizetype anchor, qsizetype position) {
    show(std::clamp<qsizetype>(anchor, 0, m_text.size()),
         std::clamp<qsizetype>(position, 0, m_text.size()), Scroll::ToCursor);
}

void TextStretch::selectAll() {
    // As the box does it: the anchor at the start, the cursor at the end,
    // the view where it was.
    if (holdsWholeText())
        m_edit->selectAll();
    else
        selectKeepingView(0, m_text.size());
}

void TextStretch::selectKeepingView(qsizetype anchor, qsizetype position) {
    m_text.select(anchor, position);
    // The box draws what it holds of the selection; its cursor stays at an
    // edge of what it holds, out of view, as long as the text's is past it.
    QScrollBar* across = m_edit->horizontalScrollBar();
    QScrollBar* down = m_edit->verticalScrollBar();
    const int x = across->value();
    const int y = down->value();
    m_showing = true;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(boxPlace(m_text.anchor()));
    cursor.setPosition(boxPlace(m_text.cursor()), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    m_showing = false;
    down->setValue(y);
    across->setValue(x);
    m_viewKept = true;
}

QRect TextStretch::visibleCursorRect() {
    m_edit->ensureCursorVisible();
    return m_edit->cursorRect();
}

void TextStretch::keyArrives() {
    if (!m_viewKept)
        return;
    m_viewKept = false;
    show(anchor(), position(), Scroll::AsQt);
}

void TextStretch::replace(qsizetype start, qsizetype stop, const QString& with) {
    // Only a paste puts text in here; the rest take it away.
    {
        const LineChange change(*this);
        m_text.replace(start, stop, with,
                       with.isEmpty() ? FieldText::Edit::Command : FieldText::Edit::Paste);
    }
    show(start + with.size(), start + with.size(), Scroll::ToCursor, start);
}

void TextStretch::landPaste(qsizetype start, qsizetype stop, qsizetype length,
                            const FieldText::Counts& counts) {
    {
        const LineChange change(*this);
        m_text.landPaste(start, stop, length, counts);
    }
    show(start + length, start + length, Scroll::ToCursor, start);
}

void TextStretch::deleteCharacter(qsizetype stop) {
    const qsizetype start = m_text.cursor();
    {
        const LineChange change(*this);
        m_text.replace(start, stop, {}, FieldText::Edit::Delete);
    }
    show(start, start, Scroll::ToCursor, start);
}

void TextStretch::replaceFromOutside(qsizetype start, qsizetype stop, const QString& with) {
    // As Qt's box takes a screen reader's edit: the range is removed as one
    // step and the text put in as typing, by a cursor of the reader's own, so
    // the user's cursor and anchor only move with the text around them.
    start = std::clamp<qsizetype>(start, 0, m_text.size());
    stop = std::clamp<qsizetype>(stop, start, m_text.size());
    const QString inserted = documentText(with);
    const auto moved = [&](qsizetype at) {
        if (at > start)
            at = at >= stop ? at - (stop - start) : start;
        return at >= start ? at + inserted.size() : at;
    };
    const qsizetype anchor = moved(this->anchor());
    const qsizetype position = moved(this->position());
    {
        const LineChange change(*this);
        m_text.replace(start, stop, {}, FieldText::Edit::Command);
    }
    {
        const LineChange change(*this);
        m_text.replace(start, start, inserted, FieldText::Edit::Typing);
    }
    // Qt's box makes it with a cursor of the reader's own: its view stays.
    show(anchor, position, Scroll::AsQt);
}

Qt::LayoutDirection TextStretch::lineDirection(qsizetype position) const {
    for (qsizetype at = lineStart(m_text.buffer(), position); at < position; ++at) {
        switch (m_text.at(at).direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LayoutDirectionAuto; // the stretch's own first strong character
}

QFont TextStretch::font() const {
    return m_edit->font();
}

const TextWidths& TextStretch::widths() {
    if (!m_widths || m_widths->font() != font())
        m_widths.emplace(font());
    return *m_widths;
}

int TextStretch::boxPosition(qsizetype position) const {
    const qsizetype inBox = position - m_start;
    return inBox < 0 || inBox > m_length ? -1 : static_cast<int>(m_head + inBox);
}

void TextStretch::replaceSelection(const QString& with) {
    replace(m_text.selectionStart(), m_text.selectionEnd(), documentText(with));
}

void TextStretch::undo() {
    // The text before the edit taken back is before both the cursor's old
    // place and its new one.
    const qsizetype before = position();
    std::optional<LineChange> change(std::in_place, *this);
    const bool undone = m_text.undo();
    change.reset();
    if (undone)
        show(m_text.cursor(), m_text.cursor(), Scroll::ToCursor, std::min(before, m_text.cursor()));
}

void TextStretch::redo() {
    const qsizetype before = position();
    std::optional<LineChange> change(std::in_place, *this);
    const bool redone = m_text.redo();
    change.reset();
    if (redone)
        show(m_text.cursor(), m_text.cursor(), Scroll::ToCursor, std::min(before, m_text.cursor()));
}

TextStretch::EditScope::EditScope(TextStretch& stretch, FieldText::Edit source)
    : m_stretch(stretch) {
    m_stretch.beginScope(source);
}

TextStretch::EditScope::~EditScope() {
    m_stretch.endScope();
}

void TextStretch::beginScope(FieldText::Edit source) {
    if (m_scopes++ > 0)
        return;
    m_source = source;
}

void TextStretch::endScope() {
    if (--m_scopes > 0)
        return;
    m_source = FieldText::Edit::Command;
    takeCursor(); // should the box have moved it without saying so
    follow();
}

void TextStretch::mirror(int position, int removed, int added) {
    if (m_showing)
        return;
    // Qt may count the document's closing separator into the change; what
    // really changed is fixed by the lengths before and after.
    m_changed = true;
    // An edit of a selection that ran on over the box's own characters after
    // the stretch (its closing line break) took those too: the box is given
    // its stretch again afterwards.
    const qsizetype stretchEnd = m_head + m_length;
    if (m_tail > 0 && position <= stretchEnd && position + removed > stretchEnd) {
        // Qt may count the document's closing separator in, which lies past
        // everything the box held.
        const qsizetype held = stretchEnd + m_tail;
        const qsizetype past = std::min<qsizetype>(position + removed, held) - stretchEnd;
        m_tail -= static_cast<int>(past);
        m_nextLength = -1;
        m_closing = false;
        m_linesChanged = true;
    }
    const qsizetype length = boxLength();
    const qsizetype growth = length - m_length;
    qsizetype from = std::clamp<qsizetype>(position - m_head, 0, m_length);
    qsizetype taken = std::clamp<qsizetype>(removed, 0, m_length - from);
    qsizetype given = taken + growth;
    if (given < 0 || from + given > length) {
        given = std::clamp<qsizetype>(added, 0, length - from);
        taken = given - growth;
    }
    const QString inserted = boxText(from, given);
    qsizetype start = m_start + from;
    qsizetype stop = start + taken;

    // The text's selection is still the one from before the edit: the box
    // tells of its cursor only after it has told of the change. Removing all
    // of what the box shows of the selection removes the part of it that
    // lies past the stretch too: typing over it, Backspace, Delete, a cut.
    const qsizetype selectionStart = m_text.selectionStart();
    const qsizetype selectionEnd = m_text.selectionEnd();
    const qsizetype shownStart = std::max(selectionStart, m_start);
    const qsizetype shownEnd = std::min(selectionEnd, end());
    if ((selectionStart < m_start || selectionEnd > end()) && shownStart < shownEnd &&
        start <= shownStart && stop >= shownEnd) {
        if (selectionStart < m_start) {
            start = selectionStart;
            m_start = start; // the box now starts with what took its place
        }
        stop = std::max(stop, selectionEnd);
    }

    m_length = length;
    // A Backspace or a Delete over a selection takes it as a cut would.
    const bool selected = selectionStart != selectionEnd;
    const bool single =
        m_source == FieldText::Edit::Backspace || m_source == FieldText::Edit::Delete;
    // Whether the lines stay as they were but for the one edited in: then the
    // others' widths are kept.
    const qsizetype line = lineStartInStretch(start);
    const bool sameLines =
        line >= 0 && !inserted.contains(u'\n') && !hasLineBreak(m_text.buffer(), start, stop);
    {
        const LineChange change(*this);
        m_text.replace(start, stop, inserted,
                       single && selected ? FieldText::Edit::Command : m_source);
    }
    if (!sameLines) {
        m_linesChanged = true; // the stretch is chosen again, and the width with it
        return;
    }
    // The view scrolls over the widest line as it is now, before the box
    // brings its cursor into view.
    if (m_widthSet)
        static_cast<BoxLayout*>(m_edit->document()->documentLayout())
            ->setDocumentWidth(documentWidth());
}

int TextStretch::drawnAt(qsizetype position) const {
    QTextCursor at(m_edit->document());
    at.setPosition(boxPosition(position));
    return m_edit->cursorRect(at).left();
}

std::optional<qreal> TextStretch::drawnFromLineStart(qsizetype lineStart, qsizetype position) {
    if (m_place || m_unmeasured) {
        const qsizetype changed = m_text.takeFirstChange();
        if (m_place && changed < m_place->position)
            m_place.reset();
        if (m_unmeasured && changed < m_unmeasured->position)
            m_unmeasured.reset();
    }
    const TextBuffer& text = m_text.buffer();
    std::optional<qreal> x;
    if (m_place && m_place->lineStart == lineStart &&
        std::abs(position - m_place->position) <= kMeasured) {
        const std::optional<qreal> step =
            position >= m_place->position
                ? widths().boundedWidth(text, m_place->position, position)
                : widths().boundedWidth(text, position, m_place->position);
        if (step)
            x = position >= m_place->position ? m_place->x + *step : m_place->x - *step;
    } else if (position - lineStart <= kMeasured &&
               !(m_unmeasured && m_unmeasured->lineStart == lineStart &&
                 position >= m_unmeasured->position)) {
        // (Not again where a measure from the line's start to a place before
        // this one was too costly: this one is more so.)
        x = widths().boundedWidth(text, lineStart, position);
        if (!x)
            m_unmeasured = LinePlace{lineStart, position, 0};
    }
    if (x)
        m_place = LinePlace{lineStart, position, *x};
    return x;
}

TextStretch::Arrangement TextStretch::arrange(qsizetype position) {
    const TextBuffer& text = m_text.buffer();
    const qsizetype size = text.size();
    Arrangement a;
    a.lineStart = lineStart(text, position);
    if (fitsWhole()) {
        a.stop = size;
        return a;
    }
    const qsizetype lineEnd = ui::lineEnd(text, position);
    // Never a part of a character at an edge, however many code units it
    // takes (a surrogate pair, a letter with thousands of marks).
    qsizetype around = position; // the stretch holds at least around..beyond
    qsizetype beyond = position;
    if (m_text.hasRightToLeft()) {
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
    const std::optional<qreal> x =
        m_text.hasRightToLeft() ? std::nullopt : drawnFromLineStart(a.lineStart, a.start);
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
            widths().boundedPositionAt(text, nextStart, nextEnd, left);
        if (!reached)
            return a;
        const qsizetype from = afterSpace(text, *reached, nextEnd, 1);
        const qsizetype held = roomBetween(text, a.start, a.stop, kReach) + kMargin;
        Arrangement::Next next{from,
                               nearClusterEnd(text, stepForward(text, from, nextEnd, held)),
                               a.stop <= lineEnd,
                               {}};
        if (from > nextStart && from < nextEnd) {
            const std::optional<qreal> before = widths().boundedWidth(text, nextStart, from);
            if (!before)
                return a;
            next.indent = *before - left;
        }
        a.next = next;
    }
    return a;
}

qreal TextStretch::overhang(qsizetype lineEnd) const {
    // Qt counts into a line's width how far its last glyph reaches past its
    // advance (an italic's, a letter's like A's).
    if (lineEnd == 0 || m_text.at(lineEnd - 1) == u'\n')
        return 0;
    const QChar last = m_text.at(lineEnd - 1);
    if (!takesRoom(last) || last.isSurrogate())
        return 0;
    return std::max<qreal>(0, -QFontMetricsF(font()).rightBearing(last));
}

std::optional<qreal> TextStretch::documentWidth() {
    // Qt's box scrolls over the widest line it has laid out, with the
    // margins either side; a box given stretch after stretch would keep the
    // widest it ever held. So: the widest of what the box holds now and,
    // while it holds pieces of several lines with the end of the cursor's,
    // the text's widest line, as Qt's box has it once it has shown them.
    // A text held whole is the box's own.
    const TextBuffer& text = m_text.buffer();
    if (end() > text.size())
        return std::nullopt;
    const qreal margins = 2 * m_edit->document()->documentMargin();
    QTextDocument* document = m_edit->document();
    qreal widest = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Laid out afresh: while the box tells of its edit, the edited
        // block's layout is still the one from before.
        block.layout()->clearLayout();
        document->documentLayout()->blockBoundingRect(block);
        if (block.layout()->lineCount() > 0)
            widest = std::max(widest, block.layout()->lineAt(0).naturalTextWidth() + margins);
    }
    // One line: as wide as Qt's box makes it, by its history of edits.
    if (m_text.lineBreaks() == 0) {
        return m_cutEnd ? widest : widest - margins + m_slack.slack();
    }
    if (holdsWholeText())
        return std::nullopt;
    const qsizetype lineEnd = ui::lineEnd(text, std::max(m_start, m_lineStart));
    if (m_cutEnd || (m_cutStart && !m_indent) || (m_lineStart == 0 && lineEnd == text.size()))
        return widest;
    // A line too costly to measure (another script, right to left, many
    // marks) counts as what the box holds of it.
    const std::optional<qreal> line = m_cutStart
                                          ? widths().boundedWidth(text, m_start, lineEnd)
                                          : widths().boundedLineWidth(text, m_lineStart, lineEnd);
    if (!line)
        return widest;
    const qreal lineWidth = m_cutStart ? m_left + *m_indent + *line + overhang(lineEnd) : *line;
    const TextWidths& measure = widths(); // once: the box's font is copied to be compared
    const qreal others = m_widestLines.widestBut(
        text, m_text.revision(), m_lineStart, [&](qsizetype from, qsizetype to) {
            return measure.boundedLineWidth(text, from, to).value_or(0);
        });
    return std::max(widest, std::max(lineWidth, others) - m_left + margins);
}

void TextStretch::show(qsizetype anchor, qsizetype position, Scroll scroll, qsizetype keep) {
    // Where Qt's box's view is: the box's, less what lies left of the box's
    // own left; and its top line, while the box holds the text whole.
    QScrollBar* bar = m_edit->horizontalScrollBar();
    const bool placed = !m_cutStart || m_indent.has_value();
    const qreal qtScroll = bar->value() + m_left;
    const bool wasWhole = holdsWholeText();
    const int top = m_edit->verticalScrollBar()->value();
    if (scroll == Scroll::AsQt && !placed)
        scroll = Scroll::Keep;
    const Arrangement a = arrange(position);
    const int cursorX = m_edit->cursorRect().left();
    // The text before `keep` is as it was: it stays where it is drawn, as in
    // Qt's box, whose view keeps its place through an edit.
    // (on the line the box's cursor was on: a line break taken out or put
    // in moves it).
    const bool keepText = keep >= m_start && keep <= end() && keep >= a.start && keep <= a.stop &&
                          m_edit->document()->findBlock(boxPosition(keep)).blockNumber() ==
                              m_edit->textCursor().blockNumber();
    const int keptX = keepText ? drawnAt(keep) : 0;

    // The box's text: its own line break and blank, the stretch, the next
    // line's piece.
    QString shown;
    if (a.lead)
        shown += u'\n';
    if (a.indent)
        shown += QChar::ObjectReplacementCharacter;
    // A piece that starts within a line written both ways starts with a mark
    // of the way its line runs (the line's first strong character, left
    // out), so that the words before and after a right-to-left run go where
    // they go in the whole line.
    const Qt::LayoutDirection direction =
        a.cutStart && m_text.hasRightToLeft() ? lineDirection(a.start) : Qt::LayoutDirectionAuto;
    if (direction != Qt::LayoutDirectionAuto)
        shown += direction == Qt::RightToLeft ? QChar(0x200F) : QChar(0x200E);
    const int head = static_cast<int>(shown.size());
    shown += m_text.mid(a.start, a.stop - a.start);
    int nextHead = 0;
    if (a.next) {
        if (a.next->separator)
            shown += u'\n';
        if (a.next->indent)
            shown += QChar::ObjectReplacementCharacter;
        nextHead = static_cast<int>(shown.size() - head - (a.stop - a.start));
        shown += m_text.mid(a.next->start, a.next->stop - a.next->start);
    }
    // Where the text goes on past what the box holds, a line break of the
    // box's own closes it: a selection running on is drawn over the last
    // line's end, as in Qt's box, and a cursor past it is out of view.
    // (Not where the last line held is cut: a cursor past it is out of view
    // at that edge, and the text has no next line to draw in view.)
    const TextBuffer& text = m_text.buffer();
    const qsizetype held = a.next ? a.next->stop : a.stop;
    const bool closing = held < text.size() && text.at(held) == u'\n';
    if (closing)
        shown += u'\n';

    m_showing = true;
    QTextDocument* document = m_edit->document();
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    all.insertText(shown);
    const auto setIndent = [document](int at, qreal width) {
        QTextCursor blank(document);
        blank.setPosition(at);
        blank.setPosition(at + 1, QTextCursor::KeepAnchor);
        blank.setCharFormat(BoxIndent::format(width));
    };
    if (a.indent)
        setIndent(head - 1, *a.indent);
    const int nextAt = head + static_cast<int>(a.stop - a.start) + nextHead;
    if (a.next && a.next->indent)
        setIndent(nextAt - 1, *a.next->indent);
    // A piece that starts within its line runs the way its whole line does,
    // which the line's first strong character decides, maybe before it. (The
    // box's first block keeps the direction it was given through the text put
    // in over it: one given before goes.)
    const auto setDirection = [&](int at, Qt::LayoutDirection way) {
        QTextCursor block(document);
        block.setPosition(at);
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(way);
        block.setBlockFormat(format);
    };
    if (m_directed)
        setDirection(0, Qt::LayoutDirectionAuto);
    m_directed = false;
    if (m_text.hasRightToLeft()) {
        const auto setDirectionOf = [&](int at, qsizetype from) {
            setDirection(at, lineDirection(from));
            m_directed = true;
        };
        if (a.cutStart)
            setDirectionOf(head, a.start); // also where no mark could be given
        if (a.next && a.next->start > 0 && m_text.at(a.next->start - 1) != u'\n')
            setDirectionOf(nextAt, a.next->start);
    }
    m_start = a.start;
    m_length = a.stop - a.start;
    m_shownLength = m_length;
    m_head = head;
    m_nextHead = nextHead;
    m_nextStart = a.next ? a.next->start : end();
    m_nextLength = a.next ? a.next->stop - a.next->start : -1;
    m_closing = closing;
    m_tail = static_cast<int>(shown.size() - head - m_length);
    m_lineStart = a.lineStart;
    m_cutStart = a.cutStart;
    m_cutEnd = a.cutEnd;
    m_indent = a.indent;
    m_left = a.left;
    m_changed = false;
    m_linesChanged = false;

    const std::optional<qreal> width = documentWidth();
    m_widthSet = width.has_value();
    static_cast<BoxLayout*>(document->documentLayout())->setDocumentWidth(width);

    // The text's cursor is the one; the box's shows it, with an anchor past
    // the stretch drawn at its edge.
    m_text.select(anchor, position);
    QTextCursor cursor(document);
    cursor.setPosition(boxPlace(anchor));
    cursor.setPosition(boxPosition(position), QTextCursor::KeepAnchor);
    // Where both the old stretch and the new one are drawn where Qt's box
    // draws them, the view goes on from Qt's box's and is brought to the
    // cursor by Qt's own rule; else from the text kept in place.
    const bool fromQt = scroll == Scroll::ToCursor && placed && (!a.cutStart || a.indent);
    if (scroll == Scroll::ToCursor && !fromQt && !keepText)
        bar->setValue(0);
    m_edit->setTextCursor(cursor);
    m_showing = false;
    if (fromQt) {
        bar->setValue(static_cast<int>(qtScroll - a.left));
        m_edit->ensureCursorVisible();
    } else if (scroll == Scroll::ToCursor && keepText) {
        bar->setValue(bar->value() + drawnAt(keep) - keptX);
        m_edit->ensureCursorVisible(); // as the box does after its edit
    }
    // The text seen in the box stays where it was; only what lies past it
    // changed.
    if (scroll == Scroll::Keep)
        bar->setValue(bar->value() + m_edit->cursorRect().left() - cursorX);
    if (scroll == Scroll::AsQt) {
        if (wasWhole && holdsWholeText())
            m_edit->verticalScrollBar()->setValue(top);
        bar->setValue(static_cast<int>(qtScroll - a.left));
    }
}

qsizetype TextStretch::cursorLineStart() const {
    return lineStartInStretch(m_text.cursor());
}

qsizetype TextStretch::lineStartInStretch(qsizetype position) const {
    for (qsizetype at = std::min(position, end()); at > m_start; --at) {
        if (m_text.at(at - 1) == u'\n')
            return at;
    }
    if (m_cutStart)
        return m_lineStart;
    return m_start == 0 ? 0 : -1;
}

void TextStretch::follow() {
    if (m_viewKept)
        return; // until a key or a click
    const qsizetype size = m_text.size();
    const qsizetype cursor = m_text.cursor();
    const TextBuffer& text = m_text.buffer();
    // Where the box's cursor went to an edge it cannot move past or to
    // another line, or a line break the box put in or took out brought text
    // it did not hold next to it (a Backspace at a line's start), the box
    // brought it into view without the text around it: the view is brought
    // to the cursor again, as Qt's box brings it, from where it was.
    // (Also where the box's blocks were given a direction that the text it
    // holds now no longer has.)
    const bool moved = m_directed && !m_text.hasRightToLeft() ? true
                       : fitsWhole()                          ? m_linesChanged
                                     : cursor < m_start || cursor > end() ||
                                           (m_start > 0 && cursor == m_start) ||
                                           (end() < size && cursor == end()) ||
                                           cursorLineStart() != m_lineStart || m_linesChanged;
    // Else too much in the box; the cursor so near a cut that the cut could
    // come into view; or the next line's piece maybe changed: the text in
    // view stays where it is.
    // (Not where the cut is within a letter's run of marks, which the box
    // is never given more of.)
    const bool stale = fitsWhole()
                           ? !holdsWholeText()
                           : m_length > std::max(kWholeText, m_shownLength) ||
                                 (m_cutStart && !(m_start < size && text.at(m_start).isMark()) &&
                                  roomBetween(text, m_start, cursor, kMargin) < kMargin) ||
                                 (m_cutEnd && !(end() < size && text.at(end()).isMark()) &&
                                  roomBetween(text, cursor, end(), kMargin) < kMargin) ||
                                 (m_tail > 0 && m_changed);
    if (moved || stale)
        show(anchor(), position(), moved ? Scroll::ToCursor : Scroll::Keep);
}

bool TextStretch::fitsWhole() const {
    // Short, and no letter with more marks than the box is given.
    if (m_text.size() > kWholeText)
        return false;
    if (m_fitsRevision != m_text.revision()) {
        m_fitsRevision = m_text.revision();
        m_fits = true;
        qsizetype marks = 0;
        for (qsizetype at = 0; at < m_text.size() && m_fits; ++at) {
            marks = m_text.at(at).isMark() ? marks + 1 : 0;
            m_fits = marks <= kMarks;
        }
    }
    return m_fits;
}

bool TextStretch::holdsLastLine() const {
    const qsizetype held = m_nextLength >= 0 ? m_nextStart + m_nextLength : end();
    return !m_closing && ui::lineEnd(m_text.buffer(), held) == m_text.size();
}

bool TextStretch::rightToLeftAtCursor() const {
    return m_edit->textCursor().block().textDirection() == Qt::RightToLeft;
}

bool TextStretch::reachable(qsizetype position) const {
    return (position > m_start || position == 0) &&
           (position < end() || position == m_text.size()) && position >= m_start &&
           position <= end();
}

} // namespace ui
