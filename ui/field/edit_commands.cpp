#include "ui/field/edit_commands.h"

#include "ui/field/qt_rules.h"
#include "ui/field/selection_offer.h"
#include "ui/field/text_navigation.h"
#include "ui/field/text_stretch.h"
#include "ui/field/text_widths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTextBlock>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

// A piece of a line, from `from` on to `to` or its line's end, with no run
// of marks longer than TextWidths measures: each run cut to its first
// kMarksGivenToLayout (marks take no room), and where each place of the
// piece lies in the text.
// At most 4 Ki code units are kept, out of at most 256 Ki looked at.
struct Condensed {
    TextBuffer text;
    std::vector<qsizetype> places;
};

Condensed condensed(const TextBuffer& text, qsizetype from, qsizetype to) {
    to = std::min({to, text.size(), from + (qsizetype{1} << 18)});
    QString piece;
    std::vector<qsizetype> places;
    qsizetype marks = 0;
    qsizetype at = from;
    for (; at < to && text.at(at) != u'\n' && piece.size() < 4096; ++at) {
        marks = text.at(at).isMark() ? marks + 1 : 0;
        if (marks > kMarksGivenToLayout)
            continue;
        piece += text.at(at);
        places.push_back(at);
    }
    places.push_back(at);
    return {TextBuffer(piece), std::move(places)};
}

struct Motion {
    QKeySequence::StandardKey key;
    qsizetype (*target)(const TextBuffer& text, qsizetype position);
    bool select;
};

qsizetype startOfText(const TextBuffer&, qsizetype) {
    return 0;
}

qsizetype endOfText(const TextBuffer& text, qsizetype) {
    return text.size();
}

// A character on or back, as the box's Right and Left go in a line written
// left to right: a whole character (cluster) at a time, a line break one.
qsizetype nextCharacter(const TextBuffer& text, qsizetype position) {
    return position >= text.size() ? position : clusterEnd(text, position + 1);
}

qsizetype previousCharacter(const TextBuffer& text, qsizetype position) {
    return position <= 0 ? position : clusterStart(text, position - 1);
}

const Motion kMotions[] = {
    {QKeySequence::MoveToStartOfLine, lineStart, false},
    {QKeySequence::MoveToStartOfBlock, lineStart, false},
    {QKeySequence::SelectStartOfLine, lineStart, true},
    {QKeySequence::SelectStartOfBlock, lineStart, true},
    {QKeySequence::MoveToEndOfLine, lineEnd, false},
    {QKeySequence::MoveToEndOfBlock, lineEnd, false},
    {QKeySequence::SelectEndOfLine, lineEnd, true},
    {QKeySequence::SelectEndOfBlock, lineEnd, true},
    {QKeySequence::MoveToStartOfDocument, startOfText, false},
    {QKeySequence::SelectStartOfDocument, startOfText, true},
    {QKeySequence::MoveToEndOfDocument, endOfText, false},
    {QKeySequence::SelectEndOfDocument, endOfText, true},
    {QKeySequence::MoveToNextWord, nextWordPosition, false},
    {QKeySequence::SelectNextWord, nextWordPosition, true},
    {QKeySequence::MoveToPreviousWord, previousWordPosition, false},
    {QKeySequence::SelectPreviousWord, previousWordPosition, true},
    // The box takes a character on within its stretch; onto the edge of the
    // stretch (where a selection from past it is drawn from) the field does.
    {QKeySequence::SelectNextChar, nextCharacter, true},
    {QKeySequence::SelectPreviousChar, previousCharacter, true},
};

// On X11 a selection made with the keys is offered to other programs as the
// primary selection, as the edit box itself does; its text is made only when
// asked for.
void offerAsPrimary(const FieldText& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (text.hasSelection() && clipboard->supportsSelection())
        clipboard->setMimeData(
            new SelectionOffer(text, text.selectionStart(), text.selectionEnd()),
            QClipboard::Selection);
}

} // namespace

EditCommands::EditCommands(TextStretch& stretch, QObject* parent)
    : QObject(parent)
    , m_stretch(stretch) {}

void EditCommands::keyArrives(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return; // a modifier alone
    default:
        break;
    }
    if (m_pageColumn && !event.matches(QKeySequence::Copy) && !isPageKey(event))
        m_pageColumn->x.reset();
    // Qt's box brings its cursor into view after every key it takes but
    // Select All and Copy.
    if (!event.matches(QKeySequence::SelectAll) && !event.matches(QKeySequence::Copy))
        m_stretch.keyArrives();
}

bool EditCommands::handleKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo)) {
        m_stretch.undo();
        return true;
    }
    if (event->matches(QKeySequence::Redo)) {
        m_stretch.redo();
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_stretch.selectAll();
        offerAsPrimary(m_stretch.text());
        return true;
    }
    if (m_stretch.holdsWholeText())
        return false;
    if (collapseKey(event) || charKey(event) || moveKey(event) || deleteKey(event) ||
        pageKey(event))
        return true;
    // The box holds only a stretch: it may have only the keys it can do as
    // well there as on the whole text. Any other is refused, rather than
    // let it act on a part of the text.
    if (!boxMayTake(*event))
        event->ignore();
    return !boxMayTake(*event);
}

bool EditCommands::boxMayTake(const QKeyEvent& event) {
    // Those whose reach the commands above have checked, and those that work
    // on the selection (which the box takes from the whole text).
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::MoveToNextChar,
        QKeySequence::MoveToPreviousChar,
        QKeySequence::SelectNextChar,
        QKeySequence::SelectPreviousChar,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::Delete,
        QKeySequence::DeleteStartOfWord,
        QKeySequence::DeleteEndOfWord,
        QKeySequence::DeleteEndOfLine,
        QKeySequence::Copy,
        QKeySequence::Cut,
        QKeySequence::Paste,
    };
    for (const QKeySequence::StandardKey key : keys) {
        if (event.matches(key))
            return true;
    }
    // Backspace, with or without Shift, as the box takes it.
    return event.key() == Qt::Key_Backspace &&
           (event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

bool EditCommands::isPageKey(const QKeyEvent& event) {
    return event.matches(QKeySequence::MoveToNextPage) ||
           event.matches(QKeySequence::SelectNextPage) ||
           event.matches(QKeySequence::MoveToPreviousPage) ||
           event.matches(QKeySequence::SelectPreviousPage);
}

bool EditCommands::pageKey(const QKeyEvent* event) {
    // The field shows one line: Page Up goes to the line before and Page
    // Down to the next, or further by where the cursor stood in the view
    // (qtrules::pageDownLines), where the cursor stands across from where it
    // was, as the box takes them; on the first (or last) line they do nothing.
    const bool down = event->matches(QKeySequence::MoveToNextPage) ||
                      event->matches(QKeySequence::SelectNextPage);
    const bool up = event->matches(QKeySequence::MoveToPreviousPage) ||
                    event->matches(QKeySequence::SelectPreviousPage);
    if (!down && !up)
        return false;
    const bool select = event->matches(QKeySequence::SelectNextPage) ||
                        event->matches(QKeySequence::SelectPreviousPage);
    const TextBuffer& text = m_stretch.text().buffer();
    const qsizetype position = m_stretch.position();
    const qsizetype start = lineStart(text, position);
    const qsizetype end = lineEnd(text, position);
    if ((down && end == text.size()) || (up && start == 0))
        return true;
    // As the box's cursor, the field keeps where across the line it stood,
    // and how far down the view, for as long as it only pages up and down.
    const bool run = m_pageColumn && m_pageColumn->position == position;
    const QRect shown = m_stretch.visibleCursorRect();
    const qreal top = run ? m_pageColumn->top : shown.top();
    qsizetype targetStart = down ? end + 1 : lineStart(text, start - 1);
    for (qsizetype lines = qtrules::pageDownLines(top, shown.height()); down && lines > 1;
         --lines) {
        const qsizetype next = lineEnd(text, targetStart);
        if (next == text.size())
            break;
        targetStart = next + 1;
    }
    const qsizetype targetEnd = down ? lineEnd(text, targetStart) : start - 1;
    // Measured as the box lays the lines out (a few nanoseconds a character);
    // where a line is too costly to measure (another script, right to left),
    // the column is counted in characters (and kept as -1).
    const TextWidths& widths = textWidths();
    const std::optional<qreal> x =
        run && m_pageColumn->x ? m_pageColumn->x : widths.boundedWidth(text, start, position);
    std::optional<qsizetype> target;
    if (x && *x >= 0)
        target = widths.boundedNearestTo(text, targetStart, targetEnd, *x);
    if (!target) {
        const qsizetype column = position - start;
        target = clusterStart(text, std::min(targetStart + column, targetEnd));
    }
    m_pageColumn = PageColumn{*target, x.value_or(-1), top};
    m_stretch.select(select ? m_stretch.anchor() : *target, *target);
    if (select)
        offerAsPrimary(m_stretch.text());
    return true;
}

const TextWidths& EditCommands::textWidths() {
    // Made anew only when the box's font changes.
    if (!m_widths || m_widths->font() != m_stretch.font())
        m_widths = std::make_unique<TextWidths>(m_stretch.font());
    return *m_widths;
}

bool EditCommands::collapseKey(const QKeyEvent* event) {
    // Left and Right take the cursor to the selection's start or end.
    const qsizetype anchor = m_stretch.anchor();
    const qsizetype position = m_stretch.position();
    if (anchor == position || m_stretch.reachable(anchor))
        return false;
    const bool left = event->matches(QKeySequence::MoveToPreviousChar);
    if (!left && !event->matches(QKeySequence::MoveToNextChar))
        return false;
    // (To the end the arrow points to: in a line that runs right to left,
    // Left goes on in the text.)
    const qsizetype target = left != m_stretch.rightToLeftAtCursor() ? std::min(anchor, position)
                                                                     : std::max(anchor, position);
    m_stretch.select(target, target);
    return true;
}

bool EditCommands::charKey(const QKeyEvent* event) {
    const bool right = event->matches(QKeySequence::MoveToNextChar) ||
                       event->matches(QKeySequence::SelectNextChar);
    const bool left = event->matches(QKeySequence::MoveToPreviousChar) ||
                      event->matches(QKeySequence::SelectPreviousChar);
    if (!right && !left)
        return false;
    // As the box moves: on in the text to the right in a line that runs left
    // to right, back in one that runs right to left.
    const TextBuffer& text = m_stretch.text().buffer();
    const qsizetype position = m_stretch.position();
    const bool select = event->matches(QKeySequence::SelectNextChar) ||
                        event->matches(QKeySequence::SelectPreviousChar);
    const bool forward = right != m_stretch.rightToLeftAtCursor();
    if ((!select && m_stretch.anchor() != position) || (forward && position == text.size()) ||
        (!forward && position == 0))
        return false;
    const qsizetype target =
        forward ? clusterEnd(text, position + 1) : clusterStart(text, position - 1);
    if (m_stretch.reachable(target))
        return false;
    m_stretch.select(select ? m_stretch.anchor() : target, target);
    if (select)
        offerAsPrimary(m_stretch.text());
    return true;
}

bool EditCommands::moveKey(const QKeyEvent* event) {
    for (const Motion& motion : kMotions) {
        if (!event->matches(motion.key))
            continue;
        // Left and Right go by how a line is drawn: in a text holding right
        // to left (held whole by the box with its run) the box goes.
        if ((motion.target == nextCharacter || motion.target == previousCharacter) &&
            m_stretch.text().hasRightToLeft())
            return false;
        const qsizetype target = motion.target(m_stretch.text().buffer(), m_stretch.position());
        if (m_stretch.reachable(target))
            return false;
        m_stretch.select(motion.select ? m_stretch.anchor() : target, target);
        if (motion.select)
            offerAsPrimary(m_stretch.text());
        return true;
    }
    return false;
}

bool EditCommands::deleteKey(const QKeyEvent* event) {
    const TextBuffer& text = m_stretch.text().buffer();
    const qsizetype position = m_stretch.position();
    const qsizetype anchor = m_stretch.anchor();
    qsizetype target = position;
    if (event->matches(QKeySequence::DeleteEndOfLine)) {
        // From the anchor, if there is a selection, to the line's end; from
        // just before it, as Qt's box, a character to the right, which in a
        // line written right to left is the one before the cursor.
        target = lineEnd(text, position);
        if (position == target - 1 && position > lineStart(text, position) &&
            m_stretch.rightToLeftAtCursor())
            target = clusterStart(text, position - 1);
    } else if (anchor == position && event->matches(QKeySequence::DeleteStartOfWord)) {
        target = previousWordPosition(text, position);
    } else if (anchor == position && event->matches(QKeySequence::DeleteEndOfWord)) {
        target = nextWordPosition(text, position);
    } else if (anchor == position && event->matches(QKeySequence::Delete) &&
               position < text.size()) {
        // The whole character, where the box holds only a piece of it.
        target = clusterEnd(text, position + 1);
        if (!m_stretch.reachable(target)) {
            m_stretch.deleteCharacter(target);
            return true;
        }
        return false;
    } else {
        return false;
    }
    if (m_stretch.reachable(target) && m_stretch.reachable(anchor))
        return false;
    m_stretch.replace(std::min(anchor, target), std::max(anchor, target), QString());
    return true;
}

bool EditCommands::extendClickSelection(bool wholeLine, bool keepView) {
    qsizetype start = std::min(m_stretch.anchor(), m_stretch.position());
    qsizetype stop = std::max(m_stretch.anchor(), m_stretch.position());
    const bool pastStart = !m_stretch.reachable(start);
    const bool pastEnd = !m_stretch.reachable(stop);
    if (start == stop || (!pastStart && !pastEnd))
        return false;
    const TextBuffer& text = m_stretch.text().buffer();
    if (wholeLine) {
        selectLine(start);
        return true;
    }
    if (pastStart)
        start = runStart(text, start + 1);
    if (pastEnd)
        stop = runEnd(text, stop - 1);
    // A double click leaves Qt's box's view where it was.
    if (keepView)
        m_stretch.selectKeepingView(start, stop);
    else
        m_stretch.select(start, stop);
    return true;
}

void EditCommands::extendLineSelection() {
    if (extendClickSelection(true))
        offerAsPrimary(m_stretch.text());
}

void EditCommands::selectLine(qsizetype position) {
    // As the box selects a line: with its line break, if it has one.
    const TextBuffer& text = m_stretch.text().buffer();
    m_stretch.select(lineStart(text, position), std::min(lineEnd(text, position) + 1, text.size()));
}

bool EditCommands::pressed(QPlainTextEdit& edit, QPoint at) {
    // A press in the selection would start a drag, which the field refuses:
    // it puts the cursor there instead, as Qt's box does when no drag came.
    // The box's cursor is only moved here, and the text's follows it.
    const QTextCursor cursor = edit.cursorForPosition(at);
    const qsizetype position = m_stretch.textPosition(cursor.position());
    if (m_stretch.anchor() == m_stretch.position() ||
        position < std::min(m_stretch.anchor(), m_stretch.position()) ||
        position > std::max(m_stretch.anchor(), m_stretch.position()))
        return false;
    edit.setTextCursor(cursor);
    return true;
}

std::optional<qsizetype> EditCommands::onCutLetter(QPlainTextEdit& edit, QPoint at) {
    const TextBuffer& text = m_stretch.text().buffer();
    const qsizetype start = m_stretch.stretchStart();
    const qsizetype end = start + m_stretch.stretchLength();
    const int hit = edit.cursorForPosition(at).position();
    if (hit > m_stretch.boxPosition(end))
        return std::nullopt; // in the next line's piece
    const qsizetype hitText = m_stretch.textPosition(hit);
    // The run of marks around `cut`, where the box's piece cuts it, not past
    // a stretch's reach either way; where the box put the press on it (or
    // before the piece, on its line), the letter they are on is the press's.
    constexpr qsizetype reach = qsizetype{1} << 16;
    qsizetype cut = -1;
    qsizetype base = 0;
    qsizetype letterEnd = 0;
    for (const qsizetype edge : {end, start}) {
        if (edge == 0 || edge >= text.size() || !text.at(edge).isMark() ||
            edit.document()->findBlock(hit) !=
                edit.document()->findBlock(m_stretch.boxPosition(edge)))
            continue;
        letterEnd = edge;
        while (letterEnd < text.size() && text.at(letterEnd).isMark())
            if (++letterEnd - edge > reach)
                return std::nullopt;
        base = edge;
        while (base > 0 && text.at(base - 1).isMark())
            if (edge - --base > reach)
                return std::nullopt;
        if (hitText >= base && (hitText < letterEnd || letterEnd > end)) {
            cut = edge;
            break;
        }
    }
    if (cut < 0)
        return std::nullopt;
    qsizetype letterStart = base;
    if (letterStart > 0 && text.at(letterStart - 1) != u'\n')
        letterStart -= letterStart > 1 && text.at(letterStart - 1).isLowSurrogate() &&
                               text.at(letterStart - 2).isHighSurrogate()
                           ? 2
                           : 1;
    // The marks take no room: where the box draws the cut, Qt's box draws
    // the letter's end.
    QTextCursor drawn(edit.document());
    drawn.setPosition(m_stretch.boxPosition(cut));
    const qreal x = at.x() - edit.cursorRect(drawn).left();
    const TextWidths& widths = textWidths();
    if (x >= 0) {
        if (letterEnd <= end)
            return letterEnd;
        const Condensed rest = condensed(text, letterEnd, text.size());
        const std::optional<qsizetype> place =
            widths.boundedNearestTo(rest.text, 0, rest.text.size(), x);
        if (!place)
            return std::nullopt;
        return rest.places[std::size_t(*place)];
    }
    const qreal letter =
        QFontMetricsF(m_stretch.font()).horizontalAdvance(text.mid(letterStart, base - letterStart));
    if (x >= -letter / 2)
        return letterEnd;
    if (x >= -letter || letterStart >= start)
        return letterStart;
    // Left of the letter, on what comes before it in its line.
    qsizetype from = letterStart;
    for (qsizetype letters = 0; from > 0 && text.at(from - 1) != u'\n' &&
                                letterStart - from < 2 * reach && letters < 1024;
         --from)
        letters += text.at(from - 1).isMark() ? 0 : 1;
    const Condensed before = condensed(text, from, letterStart);
    const qsizetype size = before.text.size();
    const std::optional<qreal> width = widths.boundedWidth(before.text, 0, size);
    if (!width || before.places.back() != letterStart)
        return std::nullopt;
    const std::optional<qsizetype> place =
        widths.boundedNearestTo(before.text, 0, size, std::max<qreal>(0, *width + letter + x));
    if (!place)
        return std::nullopt;
    return before.places[std::size_t(*place)];
}

bool EditCommands::pressedOnCutLetter(QPlainTextEdit& edit, const QMouseEvent* event) {
    const std::optional<qsizetype> at = onCutLetter(edit, event->position().toPoint());
    if (!at)
        return false;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    m_wordwise = m_wordwise && shift;
    m_stretch.select(shift ? m_stretch.anchor() : *at, *at);
    if (shift && m_stretch.anchor() != m_stretch.position())
        offerAsPrimary(m_stretch.text());
    return true;
}

void EditCommands::afterPress(bool belowLastLine, bool shift) {
    if (!shift)
        m_wordwise = false;
    if (m_stretch.holdsWholeText())
        return;
    const qsizetype size = m_stretch.text().size();
    if (belowLastLine && m_stretch.holdsLastLine()) {
        m_stretch.select(shift ? m_stretch.anchor() : size, size);
        if (shift)
            offerAsPrimary(m_stretch.text());
        return;
    }
    if (shift && m_wordwise && extendClickSelection(false, false))
        offerAsPrimary(m_stretch.text());
}

void EditCommands::doubleClicked(const QMouseEvent* event) {
    m_wordClick.reset();
    m_wordwise = true;
    if (extendClickSelection(false)) {
        m_wordClick = WordClick{std::min(m_stretch.anchor(), m_stretch.position()),
                                event->position(), event->timestamp()};
        // The box offered only what it holds of the word.
        offerAsPrimary(m_stretch.text());
    }
}

bool EditCommands::tripleClicked(const QMouseEvent* event) {
    if (!m_wordClick)
        return false;
    const WordClick click = *m_wordClick;
    m_wordClick.reset();
    const QStyleHints* hints = QGuiApplication::styleHints();
    const auto interval = static_cast<quint64>(hints->mouseDoubleClickInterval());
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier ||
        event->timestamp() - click.time >= interval ||
        (event->position() - click.at).manhattanLength() >= hints->startDragDistance())
        return false;
    selectLine(click.position);
    offerAsPrimary(m_stretch.text());
    return true;
}

void EditCommands::takeOverMenu(QMenu* menu) {
    const auto takeOver = [menu](const char* name, bool enabled, auto command) {
        if (auto* action = menu->findChild<QAction*>(QLatin1String(name))) {
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            action->setEnabled(enabled);
            QObject::connect(action, &QAction::triggered, action, command);
        }
    };
    const bool selected = m_stretch.anchor() != m_stretch.position();
    takeOver(qtrules::kUndoAction, m_stretch.canUndo(), [this] { m_stretch.undo(); });
    takeOver(qtrules::kRedoAction, m_stretch.canRedo(), [this] { m_stretch.redo(); });
    takeOver(qtrules::kCutAction, selected, [this] {
        QGuiApplication::clipboard()->setMimeData(selection());
        m_stretch.replaceSelection({});
    });
    takeOver(qtrules::kDeleteAction, selected, [this] { m_stretch.replaceSelection({}); });
    takeOver(qtrules::kSelectAllAction, m_stretch.text().size() > 0, [this] { m_stretch.selectAll(); });
}

void EditCommands::paste(const QMimeData* source) {
    if (source == nullptr)
        return;
    const QString pasted = source->text();
    if (!pasted.isEmpty())
        m_stretch.replaceSelection(pasted);
}

QMimeData* EditCommands::selection() const {
    const FieldText& text = m_stretch.text();
    return new SelectionOffer(text, text.selectionStart(), text.selectionEnd());
}

} // namespace ui
