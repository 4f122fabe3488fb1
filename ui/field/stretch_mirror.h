#pragma once

#include "ui/field/field_text.h"
#include "ui/field/stretch_map.h"

#include <QString>

class QPlainTextEdit;

namespace ui {

class StretchView;

// The one place that reads the numeric field's edit box back into the whole
// text: each change the box makes to the stretch it holds is made on the
// text too, as the box made it, so that undo merges it as Qt's box would
// (by the source of the event under way); and wherever the box's cursor and
// anchor go, the text's go. While the box is being given a stretch
// (StretchView::giving()), what it does is not the user's and is not read.
class StretchMirror {
public:
    StretchMirror(QPlainTextEdit* edit, FieldText& text, StretchMap& map, StretchView& view);

    // The box's document changed (QTextDocument::contentsChange).
    void mirror(int position, int removed, int added);
    // Takes where the box's cursor and anchor are into the text.
    void takeCursor();

    // An event that may change the text begins, made by `source`; scopes
    // nest, and the outermost counts. Ending it says whether it was the
    // outermost.
    void beginScope(FieldText::Edit source);
    bool endScope();

    // Whether the box changed the text since it was last given a stretch,
    // and whether it put in or took out a line break.
    bool changed() const { return m_changed; }
    bool linesChanged() const { return m_linesChanged; }
    // The box was given a new stretch.
    void given() {
        m_changed = false;
        m_linesChanged = false;
    }

    // How long the stretch is in the box now, the box's own characters left out.
    qsizetype boxLength() const;
    // The text the box holds from `from` in its stretch on, `length` long.
    QString boxText(qsizetype from, qsizetype length) const;

private:
    qsizetype snapped(qsizetype position) const;

    QPlainTextEdit* m_edit;
    FieldText& m_text;
    StretchMap& m_map;
    StretchView& m_view;
    bool m_changed = false;      // the box changed the text since it was last given
    bool m_linesChanged = false; // and put in or took out a line break
    FieldText::Edit m_source = FieldText::Edit::Command;
    int m_scopes = 0;
    struct Snap {
        quint64 revision = 0;
        qsizetype from = -1;
        qsizetype to = -1;
    };
    mutable Snap m_snap; // snapped(), last found
};

} // namespace ui
