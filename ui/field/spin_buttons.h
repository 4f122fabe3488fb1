#pragma once

#include <QRect>
#include <QString>

class QToolButton;
class QWidget;

namespace ui {

// The numeric field's pair of small up and down buttons at its right edge.
// They never take the keyboard focus (the field keeps it) and repeat while
// held: first after 400 ms, then every 100 ms, for as long as the pointer
// stays on the button. They are the field's children, named "upButton" and
// "downButton".
class SpinButtons {
public:
    // Wide enough for a clickable arrow, narrow enough to leave most of an
    // 81-pixel field to the text.
    static constexpr int Width = 15;

    explicit SpinButtons(QWidget* field);

    QToolButton* up() const { return m_up; }
    QToolButton* down() const { return m_down; }
    // Stacks the two at the right edge of `inside`, the field's contents.
    void place(const QRect& inside);
    // Names them after their field, for screen readers.
    void nameAfter(const QString& field);

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

} // namespace ui
