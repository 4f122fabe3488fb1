#include "ui/field/field_keys.h"

#include "ui/field/beep.h"
#include "ui/field/edit_commands.h"
#include "ui/field/typed_text.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace ui {

namespace {

void beepTimes(int count) {
    for (int i = 0; i < count; ++i)
        beep();
}

} // namespace

FieldKeys::FieldKeys(QPlainTextEdit& edit, EditCommands& commands,
                     std::function<void(QKeyEvent*)> boxKey,
                     std::function<void(QInputMethodEvent*)> boxInput)
    : m_edit(edit)
    , m_commands(commands)
    , m_boxKey(std::move(boxKey))
    , m_boxInput(std::move(boxInput)) {}

void FieldKeys::keyPress(QKeyEvent* event) {
    m_commands.keyArrives(*event);
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Only Ctrl+Enter breaks the line; a plain (or Shift+) Enter is refused.
        if (modifiers.testFlag(Qt::ControlModifier))
            m_edit.insertPlainText(QStringLiteral("\n"));
        else
            beep();
        event->accept();
        return;
    }

    // With Ctrl (and perhaps Shift) a key is a command such as Ctrl+C, not a
    // character, whatever text it carries; the edit box handles those.
    const bool command =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    // Delete may carry a character of its own (DEL), yet is a command.
    if (command || event->text().isEmpty() || event->matches(QKeySequence::Delete)) {
        // Ctrl+M and Ctrl+J carry Enter's characters, and are refused as it is.
        if (command && holdsEnter(event->text())) {
            beep();
            event->accept();
        } else if (!m_commands.handleKey(event)) {
            m_boxKey(event);
        }
        return;
    }

    const TypedText filtered = filterTyped(event->text());
    if (filtered.dropped == 0) {
        m_boxKey(event);
        return;
    }
    beepTimes(filtered.dropped);
    if (!filtered.kept.isEmpty())
        m_edit.insertPlainText(filtered.kept);
    event->accept();
}

void FieldKeys::inputMethod(QInputMethodEvent* event) {
    m_commands.keyArrives(QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier));
    // What an input method commits is typing too, and passes the same filter.
    const TypedText filtered = filterTyped(event->commitString());
    if (filtered.dropped == 0) {
        m_boxInput(event);
        return;
    }
    beepTimes(filtered.dropped);
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    kept.setCommitString(filtered.kept, event->replacementStart(), event->replacementLength());
    m_boxInput(&kept);
    event->setAccepted(kept.isAccepted());
}

} // namespace ui
