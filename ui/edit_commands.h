#pragma once

#include <QObject>

class QKeyEvent;
class QMenu;
class QMimeData;

namespace ui {

class TextWindow;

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
    EditCommands(TextWindow& window, QObject* parent);

    // False when the key is the edit box's own business.
    bool handleKey(const QKeyEvent* event);
    // After a double click (a word) or a triple click (a line).
    void extendClickSelection(bool wholeLine);
    // Points the box's menu's commands at the whole text.
    void takeOverMenu(QMenu* menu);

    // A paste of whatever text `source` offers; nothing to paste does nothing.
    void paste(const QMimeData* source);
    // The selected text, for the clipboard, the primary selection or a drag.
    QMimeData* selection() const;

private:
    bool collapseKey(const QKeyEvent* event);
    bool moveKey(const QKeyEvent* event);
    bool deleteKey(const QKeyEvent* event);

    TextWindow& m_window;
};

} // namespace ui
