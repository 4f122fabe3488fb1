#include "ui/field/text_stretch.h"

#include "ui/field/box_indent.h"
#include "ui/field/box_layout.h"
#include "ui/field/text_navigation.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <optional>
#include <utility>

namespace ui {

TextStretch::TextStretch(QPlainTextEdit* edit, FieldText& text)
    : QObject(edit)
    , m_edit(edit)
    , m_text(text)
    , m_view(edit, text, m_map, m_planner)
    , m_mirror(edit, text, m_map, m_view) {
    m_text.setWatcher([this](qsizetype position, QStringView removed, QStringView added) {
        m_view.textChanged(position, removed, added);
    });
    // Undo works on the whole text; the box's own would only know stretches.
    m_edit->document()->setUndoRedoEnabled(false);
    new BoxIndent(m_edit->document());
    m_text.setText(m_mirror.boxText(0, m_mirror.boxLength()));
    m_map.length = m_text.size();
    connect(m_edit->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                m_mirror.mirror(position, removed, added);
            });
    // Whatever moves the box's cursor (a key, a click, a drag and its
    // scrolling timer, the box's own edits) moves the text's cursor at once.
    // The box's document is as wide as Qt's box makes it once an edit of the
    // box's is laid out.
    if (auto* layout = qobject_cast<BoxLayout*>(m_edit->document()->documentLayout()))
        connect(layout, &BoxLayout::laidOut, this, [this] { m_view.laidOut(); });
    connect(m_edit, &QPlainTextEdit::cursorPositionChanged, this, &TextStretch::takeCursor);
    connect(m_edit, &QPlainTextEdit::selectionChanged, this, &TextStretch::takeCursor);
    takeCursor();
}

void TextStretch::setText(QStringView text) {
    m_text.setText(documentText(text));
    m_view.newText();
    show(m_text.size(), m_text.size(), Scroll::ToCursor);
}

QFont TextStretch::font() const {
    return m_view.font();
}

int TextStretch::boxPosition(qsizetype position) const {
    return m_map.boxPosition(position);
}

qsizetype TextStretch::textPosition(int boxPosition) const {
    return m_map.textPosition(boxPosition);
}

int TextStretch::boxPlace(qsizetype position) const {
    return m_map.boxPlace(position);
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
    m_mirror.takeCursor();
}

void TextStretch::select(qsizetype anchor, qsizetype position) {
    show(std::clamp<qsizetype>(anchor, 0, m_text.size()),
         std::clamp<qsizetype>(position, 0, m_text.size()), Scroll::ToCursor);
}

void TextStretch::selectKeepingView(qsizetype anchor, qsizetype position) {
    m_text.select(anchor, position);
    m_view.selectKeepingView(m_text.anchor(), m_text.cursor());
}

QRect TextStretch::visibleCursorRect() {
    return m_view.visibleCursorRect();
}

bool TextStretch::reachable(qsizetype position) const {
    return m_map.reachable(position, m_text.size());
}

bool TextStretch::holdsLastLine() const {
    return m_map.holdsLastLine(m_text.buffer());
}

bool TextStretch::rightToLeftAtCursor() const {
    return m_view.rightToLeftAtCursor();
}

void TextStretch::replaceSelection(const QString& with) {
    replace(m_text.selectionStart(), m_text.selectionEnd(), documentText(with));
}

void TextStretch::replace(qsizetype start, qsizetype stop, const QString& with) {
    // Only a paste puts text in here; the rest take it away.
    {
        const StretchView::LineChange change(m_view);
        m_text.replace(start, stop, with,
                       with.isEmpty() ? FieldText::Edit::Command : FieldText::Edit::Paste);
    }
    show(start + with.size(), start + with.size(), Scroll::ToCursor, start);
}

void TextStretch::landPaste(qsizetype start, qsizetype stop, qsizetype length,
                            const FieldText::Counts& counts) {
    {
        const StretchView::LineChange change(m_view);
        m_text.landPaste(start, stop, length, counts);
    }
    show(start + length, start + length, Scroll::ToCursor, start);
}

void TextStretch::deleteCharacter(qsizetype stop) {
    const qsizetype start = m_text.cursor();
    {
        const StretchView::LineChange change(m_view);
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
        const StretchView::LineChange change(m_view);
        m_text.replace(start, stop, {}, FieldText::Edit::Command);
    }
    {
        const StretchView::LineChange change(m_view);
        m_text.replace(start, start, inserted, FieldText::Edit::Typing);
    }
    // Qt's box makes it with a cursor of the reader's own: its view stays.
    show(anchor, position, Scroll::AsQt);
}

void TextStretch::undo() {
    // The text before the edit taken back is before both the cursor's old
    // place and its new one.
    const qsizetype before = position();
    std::optional<StretchView::LineChange> change(std::in_place, m_view);
    const bool undone = m_text.undo();
    change.reset();
    if (undone)
        show(m_text.cursor(), m_text.cursor(), Scroll::ToCursor, std::min(before, m_text.cursor()));
}

void TextStretch::redo() {
    const qsizetype before = position();
    std::optional<StretchView::LineChange> change(std::in_place, m_view);
    const bool redone = m_text.redo();
    change.reset();
    if (redone)
        show(m_text.cursor(), m_text.cursor(), Scroll::ToCursor, std::min(before, m_text.cursor()));
}

void TextStretch::follow() {
    if (m_view.viewKept())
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
    const bool moved = m_view.directed() && !m_text.hasRightToLeft() ? true
                       : m_planner.fitsWhole(m_text)
                           ? m_mirror.linesChanged()
                           : cursor < m_map.start || cursor > m_map.end() ||
                                 (m_map.start > 0 && cursor == m_map.start) ||
                                 (m_map.end() < size && cursor == m_map.end()) ||
                                 m_map.lineStartOf(text, cursor) != m_map.lineStart ||
                                 m_mirror.linesChanged();
    // Else too much in the box; the cursor so near a cut that the cut could
    // come into view; or the next line's piece maybe changed: the text in
    // view stays where it is.
    // (Not where the cut is within a letter's run of marks, which the box
    // is never given more of.)
    const auto near = [&](qsizetype from, qsizetype to) {
        constexpr qsizetype margin = StretchPlanner::kMargin;
        return StretchPlanner::roomBetween(text, from, to, margin) < margin;
    };
    const bool stale =
        m_planner.fitsWhole(m_text)
            ? !holdsWholeText()
            : m_map.length > std::max(StretchPlanner::kWholeText, m_map.shownLength) ||
                  (m_map.cutStart && !(m_map.start < size && text.at(m_map.start).isMark()) &&
                   near(m_map.start, cursor)) ||
                  (m_map.cutEnd && !(m_map.end() < size && text.at(m_map.end()).isMark()) &&
                   near(cursor, m_map.end())) ||
                  (m_map.tail > 0 && m_mirror.changed());
    if (moved || stale)
        show(anchor(), position(), moved ? Scroll::ToCursor : Scroll::Keep);
}

void TextStretch::selectAll() {
    // As the box does it: the anchor at the start, the cursor at the end,
    // the view where it was.
    if (holdsWholeText())
        m_edit->selectAll();
    else
        selectKeepingView(0, m_text.size());
}

void TextStretch::keyArrives() {
    if (!m_view.viewKept())
        return;
    m_view.leaveKeptView();
    show(anchor(), position(), Scroll::AsQt);
}

TextStretch::EditScope::EditScope(TextStretch& stretch, FieldText::Edit source)
    : m_stretch(stretch) {
    m_stretch.beginScope(source);
}

TextStretch::EditScope::~EditScope() {
    m_stretch.endScope();
}

void TextStretch::beginScope(FieldText::Edit source) {
    m_mirror.beginScope(source);
}

void TextStretch::endScope() {
    if (!m_mirror.endScope())
        return;
    takeCursor(); // should the box have moved it without saying so
    follow();
}

void TextStretch::show(qsizetype anchor, qsizetype position, Scroll scroll, qsizetype keep) {
    const StretchPlanner::Arrangement a =
        m_planner.arrange(m_text, font(), position, m_text.takeFirstChange());
    m_mirror.given();
    m_text.select(anchor, position);
    m_view.give(a, anchor, position, scroll, keep);
}

QRect TextStretch::characterRect(qsizetype position) const {
    const int inBox = position < m_text.size() ? boxPosition(position) : -1;
    if (position < 0 || inBox < 0 || position >= stretchStart() + stretchLength())
        return {};
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(inBox);
    QRect rect = m_edit->cursorRect(cursor);
    rect.setWidth(m_edit->fontMetrics().horizontalAdvance(m_text.mid(position, 1)));
    return rect;
}

qsizetype TextStretch::positionAt(const QPoint& point) const {
    if (!m_edit->viewport()->rect().contains(point))
        return -1;
    return textPosition(m_edit->cursorForPosition(point).position());
}

} // namespace ui
