#include "ui/field/field_key_table.h"

#include "ui/field/text_navigation.h"

#include <QKeyEvent>

#include <iterator>

namespace ui {

namespace {

using Edit = FieldText::Edit;
using Arrival = FieldKey::Arrival;
using K = QKeySequence;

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

// Adding a key is adding its row. Where several rows match a key, each
// question takes the first that answers it (see below).
const FieldKey kKeys[] = {
    // Backspace, with or without Shift, as the box takes it; with another
    // modifier (but Ctrl, a command) it still deletes as Backspace does.
    {.key = Qt::Key_Backspace,
     .modifiers = Qt::ShiftModifier,
     .history = Edit::Backspace,
     .boxMayTake = true},
    {.key = Qt::Key_Backspace, .anyModifiers = true, .history = Edit::Backspace},
    {.standard = K::Delete, .history = Edit::Delete, .boxMayTake = true},
    {.standard = K::DeleteStartOfWord, .boxMayTake = true},
    {.standard = K::DeleteEndOfWord, .boxMayTake = true},
    {.standard = K::DeleteEndOfLine, .boxMayTake = true},

    // Left and Right: the box takes a character on within its stretch (the
    // field, over a selection reaching past it or a character it holds only
    // a piece of); onto the edge of the stretch, where a selection from past
    // it is drawn from, the field takes it.
    {.standard = K::MoveToNextChar, .boxMayTake = true},
    {.standard = K::MoveToPreviousChar, .boxMayTake = true},

    // The moves the box may make where they end within its stretch.
    {.standard = K::MoveToStartOfLine, .boxMayTake = true, .target = lineStart},
    {.standard = K::MoveToStartOfBlock, .boxMayTake = true, .target = lineStart},
    {.standard = K::SelectStartOfLine, .boxMayTake = true, .target = lineStart, .select = true},
    {.standard = K::SelectStartOfBlock, .boxMayTake = true, .target = lineStart, .select = true},
    {.standard = K::MoveToEndOfLine, .boxMayTake = true, .target = lineEnd},
    {.standard = K::MoveToEndOfBlock, .boxMayTake = true, .target = lineEnd},
    {.standard = K::SelectEndOfLine, .boxMayTake = true, .target = lineEnd, .select = true},
    {.standard = K::SelectEndOfBlock, .boxMayTake = true, .target = lineEnd, .select = true},
    {.standard = K::MoveToStartOfDocument, .boxMayTake = true, .target = startOfText},
    {.standard = K::SelectStartOfDocument,
     .boxMayTake = true,
     .target = startOfText,
     .select = true},
    {.standard = K::MoveToEndOfDocument, .boxMayTake = true, .target = endOfText},
    {.standard = K::SelectEndOfDocument, .boxMayTake = true, .target = endOfText, .select = true},
    {.standard = K::MoveToNextWord, .boxMayTake = true, .target = nextWordPosition},
    {.standard = K::SelectNextWord, .boxMayTake = true, .target = nextWordPosition, .select = true},
    {.standard = K::MoveToPreviousWord, .boxMayTake = true, .target = previousWordPosition},
    {.standard = K::SelectPreviousWord,
     .boxMayTake = true,
     .target = previousWordPosition,
     .select = true},
    {.standard = K::SelectNextChar,
     .boxMayTake = true,
     .target = nextCharacter,
     .select = true,
     .drawn = true},
    {.standard = K::SelectPreviousChar,
     .boxMayTake = true,
     .target = previousCharacter,
     .select = true,
     .drawn = true},

    // The field shows one line: the page keys go a line or a few, always
    // worked out on the whole text, keeping the column they started from.
    {.standard = K::MoveToNextPage, .page = 1, .arrival = Arrival::Pages},
    {.standard = K::SelectNextPage, .select = true, .page = 1, .arrival = Arrival::Pages},
    {.standard = K::MoveToPreviousPage, .page = -1, .arrival = Arrival::Pages},
    {.standard = K::SelectPreviousPage, .select = true, .page = -1, .arrival = Arrival::Pages},

    // The clipboard's keys work on the selection. Qt's box brings its
    // cursor into view after every key it takes but Select All and Copy.
    {.standard = K::Copy, .boxMayTake = true, .arrival = Arrival::Passes},
    {.standard = K::Cut, .boxMayTake = true},
    {.standard = K::Paste, .boxMayTake = true},
    {.standard = K::SelectAll, .arrival = Arrival::LeavesView},

    // A modifier alone does nothing yet.
    {.key = Qt::Key_Shift, .anyModifiers = true, .arrival = Arrival::Passes},
    {.key = Qt::Key_Control, .anyModifiers = true, .arrival = Arrival::Passes},
    {.key = Qt::Key_Alt, .anyModifiers = true, .arrival = Arrival::Passes},
    {.key = Qt::Key_Meta, .anyModifiers = true, .arrival = Arrival::Passes},
    {.key = Qt::Key_AltGr, .anyModifiers = true, .arrival = Arrival::Passes},
};

template <typename Answers> const FieldKey* first(const QKeyEvent& event, Answers answers) {
    for (const FieldKey& row : kKeys) {
        if (answers(row) && row.matches(event))
            return &row;
    }
    return nullptr;
}

} // namespace

bool FieldKey::matches(const QKeyEvent& event) const {
    if (standard != QKeySequence::UnknownKey)
        return event.matches(standard);
    return event.key() == key &&
           (anyModifiers ||
            (event.modifiers() & ~(modifiers | Qt::KeypadModifier)) == Qt::NoModifier);
}

namespace fieldkeys {

FieldText::Edit historySource(const QKeyEvent& event) {
    // Typing and a run of Backspaces or Deletes merge; any other edit, such
    // as Ctrl+Backspace or a cut, is a step of its own.
    if (event.modifiers().testFlag(Qt::ControlModifier))
        return Edit::Command;
    if (const FieldKey* row = first(event, [](const FieldKey& r) { return r.history.has_value(); }))
        return *row->history;
    return event.text().isEmpty() ? Edit::Command : Edit::Typing;
}

bool boxMayTake(const QKeyEvent& event) {
    return first(event, [](const FieldKey& r) { return r.boxMayTake; }) != nullptr;
}

const FieldKey* motion(const QKeyEvent& event) {
    return first(event, [](const FieldKey& r) { return r.target != nullptr; });
}

const FieldKey* page(const QKeyEvent& event) {
    return first(event, [](const FieldKey& r) { return r.page != 0; });
}

bool forgetsPageColumn(const QKeyEvent& event) {
    return first(event, [](const FieldKey& r) {
               return r.arrival == Arrival::Passes || r.arrival == Arrival::Pages;
           }) == nullptr;
}

bool bringsCursorIntoView(const QKeyEvent& event) {
    return first(event, [](const FieldKey& r) {
               return r.arrival == Arrival::Passes || r.arrival == Arrival::LeavesView;
           }) == nullptr;
}

} // namespace fieldkeys

} // namespace ui
