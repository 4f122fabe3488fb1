#pragma once

#include "ui/field/field_text.h"
#include "ui/field/line_slack.h"
#include "ui/field/stretch_map.h"
#include "ui/field/stretch_planner.h"
#include "ui/field/widest_lines.h"

#include <QFont>
#include <QRect>

class QPlainTextEdit;

namespace ui {

// What the numeric field's edit box shows of a long text: it gives the box
// the stretch a StretchPlanner chose, and keeps the box's view where Qt's box
// would have its view of the whole text, scrolled as far across, over a
// document as wide. Qt's box scrolls over the widest line it has laid out, so
// the view follows the text's widest line (WidestLines) and, for a text of one
// line, the slack Qt's box leaves by its history of edits (LineSlack), each
// line counting what its last glyph reaches past its advance.
class StretchView {
public:
    // How the view scrolls when the box is given a new stretch: to the
    // cursor, as the box brings it into view; keeping the text where it is
    // drawn; or keeping the scroll value Qt's box would have, as it does
    // where it leaves the view alone.
    enum class Scroll { ToCursor, Keep, AsQt };

    StretchView(QPlainTextEdit* edit, const FieldText& text, StretchMap& map,
                StretchPlanner& planner);

    QFont font() const;
    // Gives the box arrangement `a` for the cursor at `position`, the anchor
    // at `anchor`. With `keep` (a position in the text before which nothing
    // changed), what is drawn before it stays in place.
    void give(const StretchPlanner::Arrangement& a, qsizetype anchor, qsizetype position,
              Scroll scroll, qsizetype keep);
    // Whether the box is being given a stretch, not edited.
    bool giving() const { return m_giving; }
    // Whether the box's blocks were given the way their lines run.
    bool directed() const { return m_directed; }
    // Selects in the box without moving its view; the cursor may be past
    // the stretch, out of view.
    void selectKeepingView(qsizetype anchor, qsizetype position);
    // Whether the cursor may be past the stretch, out of view, as
    // selectKeepingView() left it.
    bool viewKept() const { return m_viewKept; }
    void leaveKeptView() { m_viewKept = false; }
    // Brings the box's cursor into view, and says where the box draws it.
    QRect visibleCursorRect();
    bool rightToLeftAtCursor() const;

    // A new text: its one line laid out afresh.
    void newText();
    // Told of each piece of text taken out or put in.
    void textChanged(qsizetype position, QStringView removed, QStringView added);
    // After the box's edit within a line: the view scrolls over the widest
    // line as it is now, before the box brings its cursor into view, once
    // the box's layout has laid the edit out (laidOut()): measured before,
    // every block would have to be laid out again for it.
    void edited() { m_widthPending = true; }
    void laidOut();

    // Brackets one change of the text as Qt's box makes it (one edit, one
    // undo), so that a text of one line's document width follows Qt's.
    class LineChange {
    public:
        explicit LineChange(StretchView& view);
        ~LineChange();
        LineChange(const LineChange&) = delete;
        LineChange& operator=(const LineChange&) = delete;

    private:
        StretchView& m_view;
    };

private:
    // How far the last glyph of the line ending at `lineEnd` reaches past
    // its advance.
    qreal overhang(qsizetype lineEnd) const;
    // The width the box's document is to have, if not its own.
    std::optional<qreal> documentWidth();
    // How wide a piece of text taken out or put in is.
    qreal pieceWidth(QStringView piece);
    // Where the box draws the cursor at `position`, which it holds.
    int drawnAt(qsizetype position) const;
    // How the line up to `position` sets the direction of the rest of it.
    Qt::LayoutDirection lineDirection(qsizetype position) const;
    const TextWidths& widths() { return m_planner.widths(font()); }

    QPlainTextEdit* m_edit;
    const FieldText& m_text;
    StretchMap& m_map;
    StretchPlanner& m_planner; // whose widths measure in the box's font
    WidestLines m_widestLines;
    LineSlack m_slack;
    qreal m_growth = 0;       // what the change under way made the line wider by
    bool m_changing = false;  // a change is under way
    qreal m_lastOverhang = 0; // how far the line's last glyph reached past its advance
    bool m_severalLines = false;
    bool m_widthSet = false; // the box's document has a width of the field's
    bool m_widthPending = false; // to be set again once the box's edit is laid out
    bool m_directed = false; // the box's blocks were given the way their lines run
    bool m_viewKept = false; // the cursor may be past the stretch, out of view
    bool m_giving = false;   // the box is being given a stretch, not edited
};

} // namespace ui
