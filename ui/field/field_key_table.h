#pragma once

#include "ui/field/field_text.h"
#include "ui/field/text_buffer.h"

#include <QKeySequence>

#include <optional>

class QKeyEvent;

namespace ui {

// What each key the numeric field tells apart does, one row a key: how the
// field's undo keeps what it changes, whether the edit box may take it by
// itself while it holds only a stretch of the text, where it moves the
// cursor when the move is worked out on the whole text, and what it does to
// the view and the column Page Up and Page Down keep. A key no row names is
// typing if it carries text, else a command the box may not take while it
// holds a stretch, which brings the cursor into view.
struct FieldKey {
    // Before the key acts: whether it forgets the column kept for a run of
    // page keys, and whether Qt's box would bring its cursor into view.
    enum class Arrival {
        Acts,       // forgets the column, brings the cursor into view
        LeavesView, // forgets the column, leaves the view where it is
        Passes,     // neither: a modifier alone, or a copy
        Pages,      // keeps the column, brings the cursor into view
    };
    // Where a move takes the cursor from `position`, on the whole text.
    using Target = qsizetype (*)(const TextBuffer& text, qsizetype position);

    // Which key: a standard key; or, when there is none, `key` with at most
    // `modifiers` (Keypad aside), or with any when `anyModifiers`.
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool anyModifiers = false;
    // How the field's undo keeps what it changes; none for the default (by
    // whether it carries text).
    std::optional<FieldText::Edit> history = std::nullopt;
    // The box may take it while it holds only a stretch: what it does there
    // is what it would do on the whole text, once the field has checked its
    // reach, or it works on the selection (which the box takes from the
    // whole text).
    bool boxMayTake = false;
    // A move worked out on the whole text where it reaches past the stretch:
    // to `target`, selecting or not.
    Target target = nullptr;
    bool select = false;
    // The move goes by how the line is drawn (Left and Right): in a text
    // holding right to left, the box makes it.
    bool drawn = false;
    // Page Down (1) or Page Up (-1).
    int page = 0;
    Arrival arrival = Arrival::Acts;

    bool matches(const QKeyEvent& event) const;
};

// What the rows matching `event` say.
namespace fieldkeys {

FieldText::Edit historySource(const QKeyEvent& event);
bool boxMayTake(const QKeyEvent& event);
// The first row matching `event` that moves the cursor on the whole text
// (with a target), or that pages; none if none does.
const FieldKey* motion(const QKeyEvent& event);
const FieldKey* page(const QKeyEvent& event);
// Whether the key forgets the column kept for page keys, and whether Qt's
// box brings its cursor into view before it acts.
bool forgetsPageColumn(const QKeyEvent& event);
bool bringsCursorIntoView(const QKeyEvent& event);

} // namespace fieldkeys

} // namespace ui
