#include "ui/field/edit_commands.h"

#include "ui/field/cut_letter.h"
#include "ui/field/field_key_table.h"
#include "ui/field/qt_rules.h"
#include "ui/field/selection_offer.h"
#include "ui/field/text_navigation.h"
#include "ui/field/text_stretch.h"
#include "ui/field/text_widths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyleHints>

#include <algorithm>

namespace ui {

namespace {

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
    m_pages.forgetRunAwayFrom(m_stretch.position());
    if (fieldkeys::forgetsPageColumn(event))
        m_pages.forgetColumn();
    if (fieldkeys::bringsCursorIntoView(event))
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
    const bool boxMayTake = fieldkeys::boxMayTake(*event);
    if (!boxMayTake)
        event->ignore();
    return !boxMayTake;
}

bool EditCommands::pageKey(const QKeyEvent* event) {
    const FieldKey* row = fieldkeys::page(*event);
    if (row == nullptr)
        return false;
    if (m_pages.go(m_stretch, textWidths(), row->page > 0, row->select) && row->select)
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
    const FieldKey* motion = fieldkeys::motion(*event);
    if (motion == nullptr)
        return false;
    // Left and Right go by how a line is drawn: in a text holding right
    // to left (held whole by the box with its run) the box goes.
    if (motion->drawn && m_stretch.text().hasRightToLeft())
        return false;
    const qsizetype target = motion->target(m_stretch.text().buffer(), m_stretch.position());
    if (m_stretch.reachable(target))
        return false;
    m_stretch.select(motion->select ? m_stretch.anchor() : target, target);
    if (motion->select)
        offerAsPrimary(m_stretch.text());
    return true;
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
    return placeOnCutLetter(m_stretch, edit, at, textWidths());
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
