#pragma once

#include <QPlainTextEdit>

#include <cstdint>

class QToolButton;

namespace ui {

// The numeric field of the window: an edit box holding a whole number as text,
// with a pair of up and down buttons at its right edge. It stays a multi-line
// box underneath (Ctrl+Enter breaks the line), but is laid out to show one
// line legibly at 22 pixels high.
//
// The text is what the user typed; value() reads it as a number, falling back
// to MinValue when it is not one. Typing only lets through characters that can
// make up a number (beeping at the rest), the arrow keys and the buttons step
// the value within MinValue..MaxValue, and leaving the field for another
// control brings an out-of-range number back to the nearer bound.
class TSpinEdit : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(std::int32_t MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(std::int32_t MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(std::int32_t Value READ value WRITE setValue)

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    std::int32_t minValue() const { return m_minValue; }
    void setMinValue(std::int32_t minValue);
    std::int32_t maxValue() const { return m_maxValue; }
    void setMaxValue(std::int32_t maxValue);

    // The text read as a number, or MinValue when it is not one; never clamped.
    std::int32_t value() const;
    // Writes `value`, brought into MinValue..MaxValue, as the text.
    void setValue(std::int32_t value);

    // The raw text, with a "\n" between lines.
    QString text() const;
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void stepUp();
    void stepDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stepBy(std::int32_t delta);
    std::int32_t bounded(std::int32_t value) const;
    void bringIntoRange();
    void takeFocusFromButton();
    void placeButtons();

    QToolButton* m_upButton = nullptr;
    QToolButton* m_downButton = nullptr;
    // The window's fields all start like this, so a new field needs no setup.
    std::int32_t m_minValue = 1;
    std::int32_t m_maxValue = 10000;
};

} // namespace ui
