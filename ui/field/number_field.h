#pragma once

#include "ui/field/field_text.h"
#include "ui/field/late_box.h"
#include "ui/field/spin_buttons.h"

#include <QWidget>

#include <cstdint>
#include <memory>

class QMenu;

namespace ui {

class EditCommands;
class FieldBox;
class FieldKeys;
class FieldPaste;
class TextStretch;

// The numeric field of the window: an edit box holding a whole number as
// text, with a pair of up and down buttons at its right edge. As Qt's spin
// box composes its line edit, it composes a private edit box (FieldBox)
// that shows the text, and holds the text itself, with its cursor, anchor
// and undo, in a FieldText: the box's cursor is only the view of that one. The text may run to
// several lines (Ctrl+Enter breaks the line), but the field shows one, legibly at 22 pixels high.
//
// The text is what the user typed; value() reads it as a number, falling
// back to the minimum when it is not one. Typing only lets through
// characters that can make up a number (beeping at the rest), the arrow keys
// and the buttons step the value within minimum..maximum, and leaving the
// field for another control brings an out-of-range number back to the
// nearer bound.
//
// Pastes take the clipboard's text, unfiltered, whatever its length; a paste
// with nothing to paste does nothing. A paste from another program that is
// slow to answer lands when it comes, the window answering meanwhile, and a
// long one goes in over several turns of the event loop, the field holding
// the keys that come meanwhile and letting it land at once before anything
// else touches its text or reads its value (see FieldPaste). A text of megabytes costs the idle
// window nothing: the edit box holds only the stretch of it around the
// cursor (see TextStretch). Like a classic edit box, the field neither
// starts nor accepts drags, so text only ever enters the field that has the
// focus. Positions count UTF-16 units of the whole text, a line break "\n"
// being one.
class NumberField : public QWidget {
    Q_OBJECT
    Q_PROPERTY(std::int32_t minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(std::int32_t maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(std::int32_t value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit NumberField(QWidget* parent = nullptr);
    ~NumberField() override;

    std::int32_t minimum() const { return m_minimum; }
    void setMinimum(std::int32_t minimum);
    std::int32_t maximum() const { return m_maximum; }
    void setMaximum(std::int32_t maximum);

    // The text read as a number, or the minimum when it is not one; never clamped.
    std::int32_t value() const;
    // Writes `value`, brought into minimum..maximum, as the text.
    void setValue(std::int32_t value);

    // The raw text, with a "\n" between lines; a new text cannot be undone.
    QString text() const;
    void setText(const QString& text);
    // Its length, and `length` characters of it from `position`, without a
    // copy of the whole.
    qsizetype textLength() const;
    QString textAt(qsizetype position, qsizetype length) const;
    // The cursor and the selection.
    qsizetype cursorPosition() const;
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    QString selectedText() const;
    // Selects from `anchor` to `position` (the cursor).
    void select(qsizetype anchor, qsizetype position);
    // Replaces start..stop of the text with `text`, as Qt's box takes a
    // screen reader's edit: the two are taken in either order, and the
    // cursor and the selection stay with the text around them.
    void replace(qsizetype start, qsizetype stop, const QString& text);

    // Where the text is shown and takes the mouse.
    QWidget* textArea() const;
    // The cursor, and the character at `position`, as drawn, in the field's
    // coordinates; empty when not in view.
    QRect cursorRect() const;
    QRect characterRect(qsizetype position) const;
    // The position nearest to `point` (in the field's coordinates), or -1
    // when it is not over the text area.
    qsizetype positionAt(const QPoint& point) const;
    void ensureCursorVisible();
    // Where the stretch of the text that the edit box holds starts, and how
    // long it is.
    qsizetype shownStart() const;
    qsizetype shownLength() const;

    // The edit box's menu, its commands working on the whole text.
    QMenu* createStandardContextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Names the field for screen readers, and its up and down buttons after it.
    void setAccessibleFieldName(const QString& name);
    // What leaving the field does: a number out of minimum..maximum becomes
    // the nearer bound; text that is not a number stays.
    void bringIntoRange();

public slots:
    void stepUp();
    void stepDown();
    void selectAll();

signals:
    // The value as value() reads it has changed, by typing, pasting or stepping.
    void valueChanged(std::int32_t value);
    // The text has changed, by any way.
    void textChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void stepBy(std::int32_t delta);
    void takeFocusFromButton();
    void noteTextChanged();
    // Lets a paste under way land, with the keys held meanwhile (see FieldPaste).
    void settlePaste() const;
    void showContextMenu(const QPoint& globalPos);
    void showSelection(bool shown);
    int frameWidth() const;
    // Where the box goes: inside the frame.
    QRect boxRect() const;
    void makeBox();
    // The box and the stretch it shows, made first if they are not yet.
    FieldBox& box() const;
    TextStretch& stretch() const;

    FieldText m_text; // the text, the cursor's last edit and the undo history
    FieldBox* m_box = nullptr;
    TextStretch* m_stretch = nullptr;
    EditCommands* m_commands = nullptr;
    FieldPaste* m_paste = nullptr;
    std::unique_ptr<FieldKeys> m_keys;
    // Before the buttons, which the field gets events of as they are made.
    mutable LateBox m_late; // makes the box, also on a question
    SpinButtons m_buttons;
    // The window's fields all start like this, so a new field needs no setup.
    std::int32_t m_minimum = 1;
    std::int32_t m_maximum = 10000;
    std::int32_t m_lastValue = 1; // what valueChanged() last announced
};

} // namespace ui
