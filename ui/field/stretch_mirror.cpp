#include "ui/field/stretch_mirror.h"

#include "ui/field/stretch_view.h"
#include "ui/field/text_navigation.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace ui {

namespace {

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

} // namespace

StretchMirror::StretchMirror(QPlainTextEdit* edit, FieldText& text, StretchMap& map,
                             StretchView& view)
    : m_edit(edit)
    , m_text(text)
    , m_map(map)
    , m_view(view) {}

qsizetype StretchMirror::boxLength() const {
    // Less the closing separator.
    return m_edit->document()->characterCount() - 1 - m_map.head - m_map.tail;
}

QString StretchMirror::boxText(qsizetype from, qsizetype length) const {
    if (length <= 0)
        return {};
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(static_cast<int>(m_map.head + from));
    cursor.setPosition(static_cast<int>(m_map.head + from + length), QTextCursor::KeepAnchor);
    // The document keeps line breaks as paragraph separators.
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

void StretchMirror::takeCursor() {
    if (m_view.giving())
        return;
    const QTextCursor cursor = m_edit->textCursor();
    if (m_view.viewKept()) {
        if (cursor.position() == m_map.boxPlace(m_text.cursor()) &&
            cursor.anchor() == m_map.boxPlace(m_text.anchor()))
            return;             // as it was set
        m_view.leaveKeptView(); // moved in the box: a click
    }
    qsizetype anchor = m_map.textPosition(cursor.anchor());
    // An anchor past what the box holds is drawn at its edge, and stays
    // where it is for as long as the box keeps a selection from that edge.
    const qsizetype kept = m_text.anchor();
    if (cursor.hasSelection() && cursor.anchor() == m_map.boxPlace(kept))
        anchor = kept;
    // (Where the box edited, its cursor stays where the edit left it, also
    // within a letter, as Qt's does.)
    const qsizetype position = m_map.textPosition(cursor.position());
    if (m_changed)
        m_text.select(anchor, position);
    else
        m_text.select(snapped(anchor), snapped(position));
}

qsizetype StretchMirror::snapped(qsizetype position) const {
    // At an edge that cuts a character (a letter with more marks than the
    // box is given), the whole character's edge on that side.
    // (Kept for the anchor and the cursor, often at the same edge: the edge of
    // a letter with millions of marks takes milliseconds to find.)
    const TextBuffer& text = m_text.buffer();
    const bool atStart = position == m_map.start && m_map.start > 0;
    if (!atStart && !(position == m_map.end() && m_map.end() < text.size()))
        return position;
    if (m_snap.revision != text.revision() || m_snap.from != position) {
        m_snap = {text.revision(), position,
                  atStart ? clusterStart(text, position) : clusterEnd(text, position)};
    }
    return m_snap.to;
}

void StretchMirror::beginScope(FieldText::Edit source) {
    if (m_scopes++ > 0)
        return;
    m_source = source;
}

bool StretchMirror::endScope() {
    if (--m_scopes > 0)
        return false;
    m_source = FieldText::Edit::Command;
    return true;
}

void StretchMirror::mirror(int position, int removed, int added) {
    if (m_view.giving())
        return;
    // Qt may count the document's closing separator into the change; what
    // really changed is fixed by the lengths before and after.
    m_changed = true;
    // An edit of a selection that ran on over the box's own characters after
    // the stretch (its closing line break) took those too: the box is given
    // its stretch again afterwards.
    const qsizetype stretchEnd = m_map.head + m_map.length;
    // Where in the text the removal past the stretch reached: what lay
    // between the stretch's end and there goes with it, though the box never
    // held the rest of the stretch's line.
    qsizetype reach = -1;
    if (m_map.tail > 0 && position <= stretchEnd && position + removed > stretchEnd) {
        reach = m_map.textPosition(static_cast<int>(
            std::min<qsizetype>(position + removed, stretchEnd + m_map.tail)));
        // Qt may count the document's closing separator in, which lies past
        // everything the box held.
        const qsizetype held = stretchEnd + m_map.tail;
        const qsizetype past = std::min<qsizetype>(position + removed, held) - stretchEnd;
        m_map.tail -= static_cast<int>(past);
        m_map.nextLength = -1;
        m_map.closing = false;
        m_linesChanged = true;
    }
    const qsizetype length = boxLength();
    const qsizetype growth = length - m_map.length;
    qsizetype from = std::clamp<qsizetype>(position - m_map.head, 0, m_map.length);
    qsizetype taken = std::clamp<qsizetype>(removed, 0, m_map.length - from);
    qsizetype given = taken + growth;
    if (given < 0 || from + given > length) {
        given = std::clamp<qsizetype>(added, 0, length - from);
        taken = given - growth;
    }
    const QString inserted = boxText(from, given);
    qsizetype start = m_map.start + from;
    qsizetype stop = std::max(start + taken, reach);

    // The text's selection is still the one from before the edit: the box
    // tells of its cursor only after it has told of the change. Removing all
    // of what the box shows of the selection removes the part of it that
    // lies past the stretch too: typing over it, Backspace, Delete, a cut.
    const qsizetype selectionStart = m_text.selectionStart();
    const qsizetype selectionEnd = m_text.selectionEnd();
    const qsizetype shownStart = std::max(selectionStart, m_map.start);
    const qsizetype shownEnd = std::min(selectionEnd, m_map.end());
    if ((selectionStart < m_map.start || selectionEnd > m_map.end()) && shownStart < shownEnd &&
        start <= shownStart && stop >= shownEnd) {
        if (selectionStart < m_map.start) {
            start = selectionStart;
            m_map.start = start; // the box now starts with what took its place
        }
        stop = std::max(stop, selectionEnd);
    }

    m_map.length = length;
    // A Backspace or a Delete over a selection takes it as a cut would.
    const bool selected = selectionStart != selectionEnd;
    const bool single =
        m_source == FieldText::Edit::Backspace || m_source == FieldText::Edit::Delete;
    // Whether the lines stay as they were but for the one edited in: then the
    // others' widths are kept.
    const qsizetype line = m_map.lineStartOf(m_text.buffer(), start);
    const bool sameLines =
        line >= 0 && !inserted.contains(u'\n') && !hasLineBreak(m_text.buffer(), start, stop);
    {
        const StretchView::LineChange change(m_view);
        m_text.replace(start, stop, inserted,
                       single && selected ? FieldText::Edit::Command : m_source);
    }
    if (!sameLines) {
        m_linesChanged = true; // the stretch is chosen again, and the width with it
        return;
    }
    m_view.edited();
}

} // namespace ui
