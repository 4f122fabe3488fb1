#pragma once

#include "ui/spin_buttons.h"

#include <QPlainTextEdit>

#include <cstdint>
#include <memory>

class QMimeData;
class QMenu;

namespace ui {

class EditCommands;
class FieldKeys;
class FieldPaste;
class TextWindow;

// The numeric field of the window: an edit box holding a whole number as text,
// with a pair of up and down buttons at its right edge. It stays a multi-line
// box underneath (Ctrl+Enter breaks the line), but is laid out to show one
// line legibly at 22 pixels high.
//
// The text is what the user typed; value() reads it as a number, falling back
// to the minimum when it is not one. Typing only lets through characters that can
// make up a number (beeping at the rest), the arrow keys and the buttons step
// the value within minimum..maximum, and leaving the field for another
// control brings an out-of-range number back to the nearer bound.
//
// Pastes take the clipboard's text, unfiltered, whatever its length; a paste
// with nothing to paste does nothing. A paste from another program that is
// slow to answer lands when it comes, the window answering meanwhile (see
// FieldPaste). A text of megabytes costs the idle window nothing: the edit
// box holds only the stretch of it around the cursor (see TextWindow), and
// undo keeps the whole (see TextHistory). Like
// a classic edit box, the field neither starts nor accepts drags, so text
// only ever enters the field that has the focus.
class NumberField : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(std::int32_t minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(std::int32_t maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(std::int32_t value READ value WRITE setValue NOTIFY valueChanged)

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

    // The raw text, with a "\n" between lines.
    QString text() const;
    void setText(const QString& text);
    // The cursor and the selection, counted in text().
    qsizetype cursorPosition() const;
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    // Selects from `anchor` to `position` (the cursor), counted in text().
    void select(qsizetype anchor, qsizetype position);
    // Replaces start..stop of text() with `text`, as a paste would.
    void replace(qsizetype start, qsizetype stop, const QString& text);
    // Where a position of text() lies in the edit box's document (-1 when
    // past the stretch it holds of a long text), and back.
    int documentPosition(qsizetype position) const;
    qsizetype textPosition(int documentPosition) const;
    // The edit box's menu, its commands working on the whole text.
    QMenu* createStandardContextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void stepBy(std::int32_t delta);
    std::int32_t bounded(std::int32_t value) const;
    void takeFocusFromButton();
    void noteTextChanged();

    TextWindow* m_window = nullptr;
    EditCommands* m_commands = nullptr;
    FieldPaste* m_paste = nullptr;
    std::unique_ptr<FieldKeys> m_keys;
    SpinButtons m_buttons;
    // The window's fields all start like this, so a new field needs no setup.
    std::int32_t m_minimum = 1;
    std::int32_t m_maximum = 10000;
    std::int32_t m_lastValue = 1; // what valueChanged() last announced
};

} // namespace ui
