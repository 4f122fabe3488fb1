#include "ui/field/text_stretch.h"

#include "ui/field/text_navigation.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include <algorithm>

namespace ui {

namespace {

// Texts up to this long go to the box whole. Laying out and drawing a line
// of them takes Qt about a millisecond, twice a second while the cursor
// blinks.
constexpr qsizetype kWholeText = 4096;
// A longer text goes to the box this many characters either side of the
// cursor, which stays at least kMargin from an edge of the stretch that is
// not an end of the text: far more than the field can show at a time.
constexpr qsizetype kHalfStretch = 1024;
constexpr qsizetype kMargin = 256;

} // namespace

TextStretch::TextStretch(QPlainTextEdit* edit, FieldText& text)
    : QObject(edit)
    , m_edit(edit)
    , m_text(text) {
    // Undo works on the whole text; the box's own would only know stretches.
    m_edit->document()->setUndoRedoEnabled(false);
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
    return m_edit->document()->characterCount() - 1; // less the closing separator
}

QString TextStretch::boxText(qsizetype from, qsizetype length) const {
    if (length <= 0)
        return {};
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(static_cast<int>(from));
    cursor.setPosition(static_cast<int>(from + length), QTextCursor::KeepAnchor);
    // The document keeps line breaks as paragraph separators.
    return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

void TextStretch::setText(QStringView text) {
    m_text.setText(documentText(text));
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
    qsizetype anchor = m_start + cursor.anchor();
    // An anchor past the stretch is drawn at its edge, and stays where it is
    // for as long as the box keeps a selection from that edge.
    const qsizetype kept = m_text.anchor();
    if ((kept < m_start || kept > end()) && cursor.hasSelection() &&
        cursor.anchor() == (kept < m_start ? 0 : m_length))
        anchor = kept;
    m_text.select(anchor, m_start + cursor.position());
}

void TextStretch::select(qsizetype anchor, qsizetype position) {
    show(std::clamp<qsizetype>(anchor, 0, m_text.size()),
         std::clamp<qsizetype>(position, 0, m_text.size()), Scroll::ToCursor);
}

void TextStretch::selectAll() {
    // As the box does it: the anchor at the start, the cursor at the end.
    if (holdsWholeText())
        m_edit->selectAll();
    else
        select(0, m_text.size());
}

void TextStretch::replace(qsizetype start, qsizetype stop, const QString& with) {
    // Only a paste puts text in here; the rest take it away.
    m_text.replace(start, stop, with,
                   with.isEmpty() ? FieldText::Edit::Command : FieldText::Edit::Paste);
    show(start + with.size(), start + with.size(), Scroll::ToCursor, start);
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
    m_text.replace(start, stop, {}, FieldText::Edit::Command);
    m_text.replace(start, start, inserted, FieldText::Edit::Typing);
    show(anchor, position, Scroll::ToCursor, start);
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

int TextStretch::boxPosition(qsizetype position) const {
    const qsizetype inBox = position - m_start;
    return inBox < 0 || inBox > m_length ? -1 : static_cast<int>(inBox);
}

void TextStretch::replaceSelection(const QString& with) {
    replace(m_text.selectionStart(), m_text.selectionEnd(), documentText(with));
}

void TextStretch::undo() {
    // The text before the edit taken back is before both the cursor's old
    // place and its new one.
    const qsizetype before = position();
    if (m_text.undo())
        show(m_text.cursor(), m_text.cursor(), Scroll::ToCursor, std::min(before, m_text.cursor()));
}

void TextStretch::redo() {
    const qsizetype before = position();
    if (m_text.redo())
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
    const qsizetype length = boxLength();
    const qsizetype growth = length - m_length;
    qsizetype from = std::clamp<qsizetype>(position, 0, m_length);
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
    m_text.replace(start, stop, inserted, single && selected ? FieldText::Edit::Command : m_source);
}

int TextStretch::drawnAt(qsizetype position) const {
    QTextCursor at(m_edit->document());
    at.setPosition(static_cast<int>(position - m_start));
    return m_edit->cursorRect(at).left();
}

void TextStretch::show(qsizetype anchor, qsizetype position, Scroll scroll, qsizetype keep) {
    const qsizetype size = m_text.size();
    qsizetype start = 0;
    qsizetype stop = size;
    if (size > kWholeText) {
        start = std::clamp<qsizetype>(position - kHalfStretch, 0, size - 2 * kHalfStretch);
        stop = start + 2 * kHalfStretch;
        // Never a part of a character at an edge, however many code units
        // it takes (a surrogate pair, a letter with thousands of marks).
        start = clusterStart(m_text.buffer(), start);
        stop = clusterEnd(m_text.buffer(), stop);
    }
    QScrollBar* bar = m_edit->horizontalScrollBar();
    const int cursorX = m_edit->cursorRect().left();
    // The text before `keep` is as it was: it stays where it is drawn, as in
    // Qt's box, whose view keeps its place through an edit.
    const bool keepText = keep >= m_start && keep <= end() && keep >= start && keep <= stop;
    const int keptX = keepText ? drawnAt(keep) : 0;

    m_showing = true;
    QTextCursor all(m_edit->document());
    all.select(QTextCursor::Document);
    all.insertText(m_text.mid(start, stop - start));
    // The stretch's first line runs the way its whole line does, which the
    // line's first strong character decides, maybe before the stretch.
    if (m_text.hasRightToLeft() && start > 0) {
        QTextCursor first(m_edit->document());
        QTextBlockFormat format = first.blockFormat();
        format.setLayoutDirection(lineDirection(start));
        first.setBlockFormat(format);
    }
    m_start = start;
    m_length = stop - start;
    m_shownLength = m_length;

    // The text's cursor is the one; the box's shows it, with an anchor past
    // the stretch drawn at its edge.
    m_text.select(anchor, position);
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(static_cast<int>(std::clamp<qsizetype>(anchor - start, 0, m_length)));
    cursor.setPosition(static_cast<int>(position - start), QTextCursor::KeepAnchor);
    if (scroll == Scroll::ToCursor && !keepText)
        bar->setValue(0);
    m_edit->setTextCursor(cursor);
    m_showing = false;
    if (scroll == Scroll::ToCursor && keepText) {
        bar->setValue(bar->value() + drawnAt(keep) - keptX);
        m_edit->ensureCursorVisible(); // as the box does after its edit
    }
    // The text seen in the box stays where it was; only what lies past it
    // changed.
    if (scroll == Scroll::Keep)
        bar->setValue(bar->value() + m_edit->cursorRect().left() - cursorX);
}

void TextStretch::follow() {
    const qsizetype at = m_text.cursor() - m_start;
    const bool reshow = m_text.size() <= kWholeText
                            ? !holdsWholeText()
                            : m_length > std::max(kWholeText, m_shownLength) ||
                                  (m_start > 0 && at < kMargin) ||
                                  (end() < m_text.size() && m_length - at < kMargin);
    if (reshow)
        show(anchor(), position(), Scroll::Keep);
}

bool TextStretch::reachable(qsizetype position) const {
    return (position > m_start || position == 0) &&
           (position < end() || position == m_text.size()) && position >= m_start &&
           position <= end();
}

} // namespace ui
