#pragma once

#include "ui/field/page_keys.h"

#include <QObject>
#include <QPoint>
#include <QPointF>

#include <memory>
#include <optional>

class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPlainTextEdit;

namespace ui {

class TextBuffer;
class TextStretch;
class TextWidths;

// The numeric field's editing commands that work on its whole text rather
// than on the stretch of it that its edit box holds: undo and redo, select
// all, the moves and deletions whose end lies past the stretch (Home, End,
// Ctrl+Home, Ctrl+End, Ctrl+Left and Ctrl+Right over a long word, Ctrl+K,
// Ctrl+Backspace, Ctrl+Delete), a double or triple click on a word or line
// that runs on past it, the commands of the edit box's menu, and the
// clipboard. Anything the box can do by itself is left to it, so that the
// field behaves as Qt's edit box does.
class EditCommands : public QObject {
public:
    EditCommands(TextStretch& stretch, QObject* parent);

    // False when the key is the edit box's own business. While the box
    // holds only a stretch, only keys from a list are: the others are worked
    // out on the whole text, or refused (and ignored).
    bool handleKey(QKeyEvent* event);
    // Before any key acts.
    void keyArrives(const QKeyEvent& event);
    // After the box has taken a word (a double click) or a line (a triple
    // click): takes the rest of it past the stretch. False when there was none.
    // (Its view kept, as after a double click, or brought to the cursor, as
    // after a press.)
    bool extendClickSelection(bool wholeLine, bool keepView = true);
    // As extendClickSelection(true), and offers the line as the primary
    // selection when it ran past the stretch.
    void extendLineSelection();
    // Before a plain press at `at` reaches the box: a press in the selection
    // would start dragging it; here, as in a classic edit box, it places the
    // cursor. Says whether it did.
    bool pressed(QPlainTextEdit& edit, QPoint at);
    // Where a press at `at` goes when it is on a letter whose marks the box
    // holds only some of (see placeOnCutLetter); none where the box can take
    // the press itself.
    std::optional<qsizetype> onCutLetter(QPlainTextEdit& edit, QPoint at);
    // A left press (with Shift or not) there, taken: false where the box
    // can take it itself.
    bool pressedOnCutLetter(QPlainTextEdit& edit, const QMouseEvent* event);
    // After a left press has reached the box (with Shift or not): one below
    // the last line the box holds, when that is the text's last line, takes
    // the cursor to the text's end, as in Qt's box; after a double click, a
    // Shift+press takes whole words past the stretch too.
    void afterPress(bool belowLastLine, bool shift);
    // A double click, its word taken; remembered for a third click.
    void doubleClicked(const QMouseEvent* event);
    // Whether `event` is the third click of a triple click on a word that ran
    // past the stretch, and if so takes the line. The box cannot see such a
    // click: the stretch moved with the cursor, and with it the text under
    // the pointer.
    bool tripleClicked(const QMouseEvent* event);
    // Points the box's menu's commands at the whole text.
    void takeOverMenu(QMenu* menu);

    // A paste of whatever text `source` offers; nothing to paste does nothing.
    void paste(const QMimeData* source);
    // The selected text, for the clipboard, the primary selection or a drag.
    QMimeData* selection() const;

private:
    bool collapseKey(const QKeyEvent* event);
    bool moveKey(const QKeyEvent* event);
    // Left and Right over a character the box holds only a piece of (a
    // letter with thousands of marks), to the whole character's edge.
    bool charKey(const QKeyEvent* event);
    bool deleteKey(const QKeyEvent* event);
    bool pageKey(const QKeyEvent* event);
    // The widths of the box's lines, as its layout gives them.
    const TextWidths& textWidths();
    void selectLine(qsizetype position);

    struct WordClick {
        qsizetype position; // the word's start
        QPointF at;
        quint64 time;
    };

    TextStretch& m_stretch;
    std::optional<WordClick> m_wordClick;
    bool m_wordwise = false; // a double click selected, and Shift+presses go by words
    PageKeys m_pages;
    std::unique_ptr<TextWidths> m_widths; // for the page keys' columns and cut letters
};

} // namespace ui
