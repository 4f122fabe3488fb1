#pragma once

#include "ui/field/field_text.h"
#include "ui/field/line_slack.h"
#include "ui/field/text_widths.h"
#include "ui/field/widest_lines.h"

#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

class QPlainTextEdit;

namespace ui {

// Shows a numeric field's text (held by its FieldText) in the field's edit
// box, which is given only the stretch of it around the cursor. Qt lays a line of text out whole,
// and lays it out again each time the cursor blinks: a megabyte on one line keeps the program busy
// and a paste of ten freezes it for seconds. The field shows one short line, so a text longer than
// a few thousand characters goes to the box a few thousand at a time; every edit the box makes is
// made on the whole text too, as the box made it, and the stretch follows the cursor. Moves that
// reach past the stretch are worked out on the whole text (see EditCommands), and so is undo, which
// the box cannot do for a text it never held.
//
// What the box shows must be what Qt's box would show of the whole text:
// the cursor's line at the top, without the margin that only the first line
// has, and below it the top of the next line, each glyph where it would be.
// So the stretch starts at the line break before the cursor's line (the
// lines before it are never in view), or, within a long line, after a blank
// (BoxIndent) as wide as the text left out, to a pixel's fraction; where the
// stretch stops within its line, the part of the next line below it
// follows, after its own blank. Sides are counted in characters that take
// room, so that zero-width ones never crowd out what is drawn.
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
    bool holdsWholeText() const {
        return m_start == 0 && m_length == m_text.size() && m_head == 0 && m_tail == 0;
    }
    // How much of the text the box holds.
    qsizetype stretchLength() const { return m_length; }
    // The font the box shows the text in.
    QFont font() const;
    // Where the box's stretch starts in the text.
    qsizetype stretchStart() const { return m_start; }
    // Where `position` lies in the box, or -1 if past its stretch.
    int boxPosition(qsizetype position) const;
    // Which position of the text a place in the box stands for.
    qsizetype textPosition(int boxPosition) const;
    // The place in the box nearest to `position`: where the box draws it,
    // or the edge of what it holds past which it lies.
    int boxPlace(qsizetype position) const;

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
    // How the view scrolls when the box is given a new stretch: to the
    // cursor, as the box brings it into view; keeping the text where it is
    // drawn; or keeping the scroll value Qt's box would have, as it does
    // where it leaves the view alone.
    enum class Scroll { ToCursor, Keep, AsQt };

    // What the box is given: the stretch, what comes before it in the box,
    // and the piece of the next line after it.
    struct Arrangement {
        qsizetype start = 0;
        qsizetype stop = 0;
        qsizetype lineStart = 0;     // of the line the stretch was chosen for
        bool lead = false;           // a line break of the box's own comes first
        bool cutStart = false;       // the stretch starts within its line
        bool cutEnd = false;         // and stops within a line
        std::optional<qreal> indent; // the blank before the stretch
        qreal left = 0;              // what Qt's box draws left of the box's own left
        struct Next {
            qsizetype start = 0;
            qsizetype stop = 0;
            bool separator = false; // the box's own line break comes first
            std::optional<qreal> indent;
        };
        std::optional<Next> next;
    };

    Arrangement arrange(qsizetype position);
    // Measures the text in the box's font.
    const TextWidths& widths();
    // How far across its line, in Qt's box, `position` is drawn from the
    // line's start; none when that would take too long to measure.
    std::optional<qreal> drawnFromLineStart(qsizetype lineStart, qsizetype position);
    // How far the last glyph of the line ending at `lineEnd` reaches past
    // its advance.
    qreal overhang(qsizetype lineEnd) const;
    // The width the box's document is to have, if not its own.
    std::optional<qreal> documentWidth();
    // Brackets one change of the text as Qt's box makes it (one edit, one
    // undo), so that a text of one line's document width follows Qt's.
    class LineChange {
    public:
        explicit LineChange(TextStretch& stretch);
        ~LineChange();
        LineChange(const LineChange&) = delete;
        LineChange& operator=(const LineChange&) = delete;

    private:
        TextStretch& m_stretch;
    };
    // How wide a piece of text taken out or put in is.
    qreal pieceWidth(QStringView piece);
    // The start of the line that `position`, in the stretch, is on, as far
    // as the stretch tells it; -1 when it does not.
    qsizetype lineStartInStretch(qsizetype position) const;
    void mirror(int position, int removed, int added);
    // Gives the box the stretch around `position`. With `keep` (a position
    // in the text before which nothing changed), what is drawn before it
    // stays in place.
    void show(qsizetype anchor, qsizetype position, Scroll scroll, qsizetype keep = -1);
    // Where the box draws the cursor at `position`, which it holds.
    int drawnAt(qsizetype position) const;
    void follow();
    // The start of the cursor's line, as far as the stretch tells it; -1
    // when it does not.
    qsizetype cursorLineStart() const;
    // How the line up to `position` sets the direction of the rest of it.
    Qt::LayoutDirection lineDirection(qsizetype position) const;
    void beginScope(FieldText::Edit source);
    void endScope();
    qsizetype end() const { return m_start + m_length; }
    qsizetype snapped(qsizetype position) const;
    // Whether the box is to hold the whole text: one it lays out within a
    // frame, at every key and blink.
    bool fitsWhole() const;
    // How long the stretch is in the box now, the box's own characters left out.
    qsizetype boxLength() const;
    QString boxText(qsizetype from, qsizetype length) const;

    // Where a line's start and a place on it lie apart across the line, last
    // measured: measured on from there while nothing before it changed.
    struct LinePlace {
        qsizetype lineStart;
        qsizetype position;
        qreal x;
    };

    QPlainTextEdit* m_edit;
    FieldText& m_text;
    qsizetype m_start = 0;       // where the box's stretch starts in the text
    qsizetype m_length = 0;      // and how long it is
    qsizetype m_shownLength = 0; // how long it was when last shown
    int m_head = 0;              // the box's own characters before the stretch
    int m_tail = 0;              // and everything after it (the next line's piece)
    qsizetype m_lineStart = 0;   // of the line the stretch was chosen for
    qsizetype m_nextStart = 0;   // where the next line's piece starts in the text
    int m_nextHead = 0;          // the box's own characters before that piece
    qsizetype m_nextLength = -1; // and how long it is; -1 for none
    bool m_closing = false;      // a line break of the box's own closes it
    bool m_cutStart = false;
    bool m_cutEnd = false;
    std::optional<qreal> m_indent; // the blank before the stretch
    qreal m_left = 0;              // what Qt's box draws left of the box's own left
    bool m_widthSet = false;       // the box's document has a width of the field's
    bool m_changed = false;        // the box changed the text since it was last given
    bool m_linesChanged = false;   // and put in or took out a line break
    bool m_viewKept = false;       // the cursor may be past the stretch, out of view
    bool m_directed = false;       // the box's blocks were given the way their lines run
    mutable bool m_fits = true;    // fitsWhole(), for the text of
    mutable quint64 m_fitsRevision = ~quint64{0};
    struct Snap {
        quint64 revision = 0;
        qsizetype from = -1;
        qsizetype to = -1;
    };
    mutable Snap m_snap; // snapped(), last found
    std::optional<LinePlace> m_place;
    std::optional<LinePlace> m_unmeasured; // too costly to measure from the line's start to here
    std::optional<TextWidths> m_widths;
    WidestLines m_widestLines;
    LineSlack m_slack;
    qreal m_growth = 0;       // what the change under way made the line wider by
    bool m_changing = false;  // a change is under way
    qreal m_lastOverhang = 0; // how far the line's last glyph reached past its advance
    bool m_severalLines = false;
    FieldText::Edit m_source = FieldText::Edit::Command;
    int m_scopes = 0;
    bool m_showing = false; // the box is being given a stretch, not edited
};

} // namespace ui
