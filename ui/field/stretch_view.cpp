#include "ui/field/stretch_view.h"

#include "ui/field/box_indent.h"
#include "ui/field/box_layout.h"
#include "ui/field/text_navigation.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace ui {

StretchView::StretchView(QPlainTextEdit* edit, const FieldText& text, StretchMap& map,
                         StretchPlanner& planner)
    : m_edit(edit)
    , m_text(text)
    , m_map(map)
    , m_planner(planner)
    , m_slack(2 * edit->document()->documentMargin()) {}

QFont StretchView::font() const {
    return m_edit->font();
}

StretchView::LineChange::LineChange(StretchView& view)
    : m_view(view) {
    m_view.m_growth = 0;
    m_view.m_changing = true;
}

StretchView::LineChange::~LineChange() {
    StretchView& v = m_view;
    v.m_changing = false;
    const bool severalLines = v.m_text.lineBreaks() > 0;
    const qreal overhang = severalLines ? 0 : v.overhang(v.m_text.size());
    if (!severalLines && v.m_severalLines)
        v.m_slack.reset(); // Qt's box lays its one block out afresh
    else if (!severalLines)
        v.m_slack.changed(v.m_growth + overhang - v.m_lastOverhang);
    v.m_lastOverhang = overhang;
    v.m_severalLines = severalLines;
}

void StretchView::newText() {
    m_slack.reset();
    m_severalLines = m_text.lineBreaks() > 0;
    m_lastOverhang = m_severalLines ? 0 : overhang(m_text.size());
}

void StretchView::textChanged(qsizetype position, QStringView removed, QStringView added) {
    if (m_changing)
        m_growth += pieceWidth(added) - pieceWidth(removed);
    m_widestLines.changed(position, removed.size(), added.size(), m_text.revision());
}

qreal StretchView::pieceWidth(QStringView piece) {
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

void StretchView::laidOut() {
    if (!m_widthPending)
        return;
    m_widthPending = false;
    if (m_widthSet)
        static_cast<BoxLayout*>(m_edit->document()->documentLayout())
            ->setDocumentWidth(documentWidth());
}

void StretchView::selectKeepingView(qsizetype anchor, qsizetype position) {
    // The box draws what it holds of the selection; its cursor stays at an
    // edge of what it holds, out of view, as long as the text's is past it.
    QScrollBar* across = m_edit->horizontalScrollBar();
    QScrollBar* down = m_edit->verticalScrollBar();
    const int x = across->value();
    const int y = down->value();
    m_giving = true;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(m_map.boxPlace(anchor));
    cursor.setPosition(m_map.boxPlace(position), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    m_giving = false;
    down->setValue(y);
    across->setValue(x);
    m_viewKept = true;
}

QRect StretchView::visibleCursorRect() {
    m_edit->ensureCursorVisible();
    return m_edit->cursorRect();
}

bool StretchView::rightToLeftAtCursor() const {
    return m_edit->textCursor().block().textDirection() == Qt::RightToLeft;
}

Qt::LayoutDirection StretchView::lineDirection(qsizetype position) const {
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

int StretchView::drawnAt(qsizetype position) const {
    QTextCursor at(m_edit->document());
    at.setPosition(m_map.boxPosition(position));
    return m_edit->cursorRect(at).left();
}

qreal StretchView::overhang(qsizetype lineEnd) const {
    // Qt counts into a line's width how far its last glyph reaches past its
    // advance (an italic's, a letter's like A's).
    if (lineEnd == 0 || m_text.at(lineEnd - 1) == u'\n')
        return 0;
    const QChar last = m_text.at(lineEnd - 1);
    if (!StretchPlanner::takesRoom(last) || last.isSurrogate())
        return 0;
    return std::max<qreal>(0, -QFontMetricsF(font()).rightBearing(last));
}

std::optional<qreal> StretchView::documentWidth() {
    // Qt's box scrolls over the widest line it has laid out, with the
    // margins either side; a box given stretch after stretch would keep the
    // widest it ever held. So: the widest of what the box holds now and,
    // while it holds pieces of several lines with the end of the cursor's,
    // the text's widest line, as Qt's box has it once it has shown them.
    // A text held whole is the box's own.
    const TextBuffer& text = m_text.buffer();
    if (m_map.end() > text.size())
        return std::nullopt;
    const qreal margins = 2 * m_edit->document()->documentMargin();
    QTextDocument* document = m_edit->document();
    qreal widest = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // (Lays out a block the layout has cleared.)
        document->documentLayout()->blockBoundingRect(block);
        if (block.layout()->lineCount() > 0)
            widest = std::max(widest, block.layout()->lineAt(0).naturalTextWidth() + margins);
    }
    // One line: as wide as Qt's box makes it, by its history of edits.
    if (m_text.lineBreaks() == 0) {
        return m_map.cutEnd ? widest : widest - margins + m_slack.slack();
    }
    if (m_map.holdsWhole(m_text.size()))
        return std::nullopt;
    const qsizetype lineEnd = ui::lineEnd(text, std::max(m_map.start, m_map.lineStart));
    if (m_map.cutEnd || (m_map.cutStart && !m_map.indent) ||
        (m_map.lineStart == 0 && lineEnd == text.size()))
        return widest;
    // A line too costly to measure (another script, right to left, many
    // marks) counts as what the box holds of it.
    const std::optional<qreal> line =
        m_map.cutStart ? widths().boundedWidth(text, m_map.start, lineEnd)
                       : widths().boundedLineWidth(text, m_map.lineStart, lineEnd);
    if (!line)
        return widest;
    const qreal lineWidth =
        m_map.cutStart ? m_map.left + *m_map.indent + *line + overhang(lineEnd) : *line;
    const TextWidths& measure = widths(); // once: the box's font is copied to be compared
    const qreal others = m_widestLines.widestBut(
        text, m_text.revision(), m_map.lineStart, [&](qsizetype from, qsizetype to) {
            return measure.boundedLineWidth(text, from, to).value_or(0);
        });
    return std::max(widest, std::max(lineWidth, others) - m_map.left + margins);
}

void StretchView::give(const StretchPlanner::Arrangement& a, qsizetype anchor, qsizetype position,
                       Scroll scroll, qsizetype keep) {
    // Where Qt's box's view is: the box's, less what lies left of the box's
    // own left; and its top line, while the box holds the text whole.
    QScrollBar* bar = m_edit->horizontalScrollBar();
    const bool placed = !m_map.cutStart || m_map.indent.has_value();
    const qreal qtScroll = bar->value() + m_map.left;
    const bool wasWhole = m_map.holdsWhole(m_text.size());
    const int top = m_edit->verticalScrollBar()->value();
    if (scroll == Scroll::AsQt && !placed)
        scroll = Scroll::Keep;
    const int cursorX = m_edit->cursorRect().left();
    // The text before `keep` is as it was: it stays where it is drawn, as in
    // Qt's box, whose view keeps its place through an edit.
    // (on the line the box's cursor was on: a line break taken out or put
    // in moves it).
    const bool keepText = keep >= m_map.start && keep <= m_map.end() && keep >= a.start &&
                          keep <= a.stop &&
                          m_edit->document()->findBlock(m_map.boxPosition(keep)).blockNumber() ==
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

    m_giving = true;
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
    m_map.start = a.start;
    m_map.length = a.stop - a.start;
    m_map.shownLength = m_map.length;
    m_map.head = head;
    m_map.nextHead = nextHead;
    m_map.nextStart = a.next ? a.next->start : m_map.end();
    m_map.nextLength = a.next ? a.next->stop - a.next->start : -1;
    m_map.closing = closing;
    m_map.tail = static_cast<int>(shown.size() - head - m_map.length);
    m_map.lineStart = a.lineStart;
    m_map.cutStart = a.cutStart;
    m_map.cutEnd = a.cutEnd;
    m_map.indent = a.indent;
    m_map.left = a.left;

    const std::optional<qreal> width = documentWidth();
    m_widthSet = width.has_value();
    static_cast<BoxLayout*>(document->documentLayout())->setDocumentWidth(width);

    // The text's cursor is the one (the text has it already); the box's
    // shows it, with an anchor past the stretch drawn at its edge.
    QTextCursor cursor(document);
    cursor.setPosition(m_map.boxPlace(anchor));
    cursor.setPosition(m_map.boxPosition(position), QTextCursor::KeepAnchor);
    // Where both the old stretch and the new one are drawn where Qt's box
    // draws them, the view goes on from Qt's box's and is brought to the
    // cursor by Qt's own rule; else from the text kept in place.
    const bool fromQt = scroll == Scroll::ToCursor && placed && (!a.cutStart || a.indent);
    if (scroll == Scroll::ToCursor && !fromQt && !keepText)
        bar->setValue(0);
    m_edit->setTextCursor(cursor);
    m_giving = false;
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
        if (wasWhole && m_map.holdsWhole(m_text.size()))
            m_edit->verticalScrollBar()->setValue(top);
        bar->setValue(static_cast<int>(qtScroll - a.left));
    }
}

} // namespace ui
