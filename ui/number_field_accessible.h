#pragma once

#include <QAccessibleWidget>

namespace ui {

class NumberField;

// What assistive technology sees of a numeric field: a spin button, not the
// multi-line text box the field is built on. Its value is the number a press
// of the draw button would read, within the field's minimum and maximum, and
// setting it writes the text as the up and down buttons do. The text stays
// readable and editable as text: written as given into the field with the
// window's focus, brought into range at once in any other, so that only the
// focused field ever holds a number a press would refuse. The up and down
// buttons are its only children (the text box's viewport and hidden scroll
// bars are left out).
class NumberFieldAccessible : public QAccessibleWidget,
                              public QAccessibleValueInterface,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit NumberFieldAccessible(NumberField* field);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    NumberField* field() const;
    QList<QWidget*> buttons() const;
    int bounded(int offset) const;
};

} // namespace ui
