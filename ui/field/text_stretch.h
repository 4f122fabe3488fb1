#pragma once

#include "ui/field/field_text.h"
#include "ui/field/stretch_map.h"
#include "ui/field/stretch_mirror.h"
#include "ui/field/stretch_planner.h"
#include "ui/field/stretch_view.h"

#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

class QPlainTextEdit;

namespace ui {

// Shows a numeric field's text (held by its FieldText) in the field's edit
// box, which is given only the stretch of it around the cursor. Qt lays a
// line of text out whole, and lays it out again each time the cursor blinks:
// a megabyte on one line keeps the program busy and a paste of ten freezes
// it for seconds. The field shows one short line, so a text longer than a
// few thousand characters goes to the box a few thousand at a time; every
// edit the box makes is made on the whole text too, as the box made it, and
// the stretch follows the cursor. Moves that reach past the stretch are
// worked out on the whole text (see EditCommands), and so is undo, which the
// box cannot do for a text it never held.
//
// What the box shows must be what Qt's box would show of the whole text. It
// is made of three parts around what they share (StretchMap: where what the
// box holds lies in the text): StretchPlanner works out what the box is
// given for a cursor, on the text alone; StretchView gives it to the box and
// keeps the view where Qt's box has it; StretchMirror reads the box's edits
// and cursor back into the text. This class says when: it follows the
// cursor with a new stretch when the box has taken it near an edge.
//
// Positions here count in the whole text. The cursor and anchor are the
// FieldText's: the box's cursor only shows them, and what moves it (a key,
// a click, a drag and its scrolling timer, the box's own edits) is taken
// into the text at once from the box's signals. While the selection reaches
// past the stretch, the box's own selection ends at the stretch's edge, so
// that it shows what can be seen of it.
class TextStretch : public QObject {
public:
    TextStretch(QPlainTextEdit* edit, FieldText& text);

    const FieldText& text() const { return m_text; }
    // The cursor goes to the end; what was there cannot be undone.
    void setText(QStringView text);
    bool holdsWholeText() const { return m_map.holdsWhole(m_text.size()); }
    // How much of the text the box holds.
    qsizetype stretchLength() const { return m_map.length; }
    // The font the box shows the text in.
    QFont font() const;
    // Where the box's stretch starts in the text.
    qsizetype stretchStart() const { return m_map.start; }
    // Where `position` lies in the box, or -1 if past its stretch.
    int boxPosition(qsizetype position) const;
    // Which position of the text a place in the box stands for.
    qsizetype textPosition(int boxPosition) const;
    // The place in the box nearest to `position`: where the box draws it,
    // or the edge of what it holds past which it lies.
    int boxPlace(qsizetype position) const;
    // Where the box draws the character at `position`, in its viewport, as
    // wide as its advance; none past the stretch.
    QRect characterRect(qsizetype position) const;
    // The position the box puts its cursor at for a click at `point` of its
    // viewport; -1 outside it.
    qsizetype positionAt(const QPoint& point) const;

    qsizetype position() const;
    qsizetype anchor() const;
    QString selectedText() const;
    void select(qsizetype anchor, qsizetype position);
    void selectAll();
    // An edit of the field's own (a paste, a cut, a deletion), undone as one.
    void replaceSelection(const QString& with);
    void replace(qsizetype start, qsizetype stop, const QString& with);
    // A paste written into the text's paste room lands over start..stop, as replace() puts it in.
    void landPaste(qsizetype start, qsizetype stop, qsizetype length,
                   const FieldText::Counts& counts);
    // Delete with nothing selected, of the character from the cursor to `stop`
    // (a letter whose marks the box holds only some of): a run of them
    // undoes as one step, as Qt's box's.
    void deleteCharacter(qsizetype stop);
    // A screen reader's edit, of any range (clamped) and any line breaks:
    // the range goes as one step, the text comes in as typing, and the
    // cursor and anchor move only with the text around them.
    void replaceFromOutside(qsizetype start, qsizetype stop, const QString& with);
    // Selects as Qt's box does without moving its view (Select All, a double
    // click): the cursor may end up out of view, past the stretch, until a
    // key comes.
    void selectKeepingView(qsizetype anchor, qsizetype position);
    // A key is about to act: from a kept view, the stretch goes back around
    // the cursor, the view still where Qt's box has it.
    void keyArrives();
    // Brings the box's cursor into view, as Qt's box does before a page key,
    // and says where the box draws it in its view.
    QRect visibleCursorRect();
    // Whether the edit box can take the cursor to `position` by itself: within
    // the stretch, and not at an edge past which the text goes on.
    bool reachable(qsizetype position) const;
    // Whether the last line the box holds (a piece of) is the text's last.
    bool holdsLastLine() const;
    // Whether the box's line with the cursor runs right to left.
    bool rightToLeftAtCursor() const;
    // Takes where the box's cursor and anchor are into the text. The box's
    // signals call it; so does the box before it hands over a paste, which
    // it may do with its cursor moved but not yet told
    // (a middle click moves it, pastes, and only then says so).
    void takeCursor();

    bool canUndo() const { return m_text.canUndo(); }
    bool canRedo() const { return m_text.canRedo(); }
    void undo();
    void redo();

    // Brackets an event that may change the text: what the box changes
    // during it is made on the text too (as `source` makes it), and the
    // stretch follows the cursor afterwards. Scopes nest; the outermost
    // counts.
    class EditScope {
    public:
        EditScope(TextStretch& stretch, FieldText::Edit source);
        ~EditScope();
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;

    private:
        TextStretch& m_stretch;
    };

private:
    using Scroll = StretchView::Scroll;

    // Gives the box the stretch around `position`. With `keep` (a position
    // in the text before which nothing changed), what is drawn before it
    // stays in place.
    void show(qsizetype anchor, qsizetype position, Scroll scroll, qsizetype keep = -1);
    // A new stretch where the box took the cursor near an edge of its own.
    void follow();
    void beginScope(FieldText::Edit source);
    void endScope();

    QPlainTextEdit* m_edit;
    FieldText& m_text;
    StretchPlanner m_planner;
    StretchMap m_map;
    StretchView m_view;
    StretchMirror m_mirror;
};

} // namespace ui
