/*
 * Makes the two arrow buttons as children of the field, so Qt deletes them with it and the
 * pointers kept here own nothing.
 */
#include "ui/field/spin_buttons.h"

#include <QToolButton>

namespace ui {

namespace {

constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

QToolButton* makeSpinButton(Qt::ArrowType arrow, const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    // The field keeps the keyboard focus; the button only steps it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(kRepeatDelayMs);
    button->setAutoRepeatInterval(kRepeatIntervalMs);
    button->setCursor(Qt::ArrowCursor);
    return button;
}

} // namespace

SpinButtons::SpinButtons(QWidget* field)
    : m_up(makeSpinButton(Qt::UpArrow, "upButton", field))
    , m_down(makeSpinButton(Qt::DownArrow, "downButton", field)) {}

void SpinButtons::place(const QRect& inside) {
    // QRect::right() is left + width - 1, hence the + 1: with left 0 and width 81, right() is 80
    // and x is 66, so a button covers 66 to 80.
    const int x = inside.right() - Width + 1;
    const int upHeight = inside.height() / 2;
    m_up->setGeometry(x, inside.top(), Width, upHeight);
    // The lower button takes the odd pixel: a height of 21 gives 10 above and 11 below.
    m_down->setGeometry(x, inside.top() + upHeight, Width, inside.height() - upHeight);
}

void SpinButtons::nameAfter(const QString& field) {
    m_up->setAccessibleName(field + QStringLiteral(": увеличить"));
    m_down->setAccessibleName(field + QStringLiteral(": уменьшить"));
}

} // namespace ui
