#pragma once

#include <functional>

class QInputMethodEvent;
class QKeyEvent;
class QPlainTextEdit;

namespace ui {

class EditCommands;

// What a key or an input method does to a numeric field's text. Typing
// only lets through characters that can make up a number, beeping once for
// each of the rest; Enter is refused with a beep, and so are Ctrl+M and
// Ctrl+J, which carry its characters on X11; Ctrl+Enter breaks the line.
// Keys with Ctrl are commands, worked on the whole text (EditCommands) or
// left to the edit box, as is everything the filter lets through unchanged.
class FieldKeys {
public:
    // `boxKey` and `boxInput` hand an event to the edit box's own handling.
    FieldKeys(QPlainTextEdit& edit, EditCommands& commands, std::function<void(QKeyEvent*)> boxKey,
              std::function<void(QInputMethodEvent*)> boxInput);

    void keyPress(QKeyEvent* event);
    void inputMethod(QInputMethodEvent* event);

private:
    QPlainTextEdit& m_edit;
    EditCommands& m_commands;
    std::function<void(QKeyEvent*)> m_boxKey;
    std::function<void(QInputMethodEvent*)> m_boxInput;
};

} // namespace ui
