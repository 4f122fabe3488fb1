#include "ui/draw_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace ui {

namespace {

// The panel's bevel is two pixels on every side; the caption keeps a little
// more room than that.
constexpr int HorizontalPadding = 6;
constexpr int VerticalPadding = 4;

} // namespace

DrawButton::DrawButton(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Button);
    setForegroundRole(QPalette::ButtonText);
    pinColours();
}

void DrawButton::pinColours() {
    // The classic light panel on every theme: a black caption on a dark
    // theme's face would be all but unreadable, so the face and its bevel are
    // pinned with it (black on this face is about 18:1).
    QPalette colours = palette();
    colours.setColor(QPalette::Button, QColor(0xef, 0xef, 0xef));
    colours.setColor(QPalette::Light, QColor(0xff, 0xff, 0xff));
    colours.setColor(QPalette::Dark, QColor(0x9f, 0x9f, 0x9f));
    colours.setColor(QPalette::Shadow, QColor(0x76, 0x76, 0x76));
    colours.setColor(QPalette::ButtonText, QColor(0x00, 0x00, 0x00));
    setPalette(colours);
}

QSize DrawButton::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(text()) + 2 * HorizontalPadding,
                 metrics.height() + 2 * VerticalPadding)
        .expandedTo(minimumSizeHint());
}

QSize DrawButton::minimumSizeHint() const {
    return QSize(23, 22);
}

bool DrawButton::event(QEvent* event) {
    // QAbstractButton turns an '&' in the caption into a mnemonic shortcut;
    // the draw button is clicked with the mouse only.
    if (event->type() == QEvent::Shortcut) {
        return true;
    }
    return QAbstractButton::event(event);
}

// Skip QAbstractButton's Space/Enter handling: even a programmatically
// focused draw button must not click from the keyboard.
void DrawButton::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}

void DrawButton::keyReleaseEvent(QKeyEvent* event) {
    QWidget::keyReleaseEvent(event);
}

void DrawButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const bool sunken = isDown();
    const QBrush face = colours.brush(QPalette::Button);
    // Light top/left and dark bottom/right edges, swapped while pressed.
    qDrawWinButton(&painter, rect(), colours, sunken, &face);

    // A pressed button's caption moves down and right with the face.
    const int shift = sunken ? 1 : 0;
    const QRect captionArea = rect().adjusted(2 + shift, 2 + shift, -2 + shift, -2 + shift);
    painter.setFont(font());
    painter.setPen(colours.color(foregroundRole()));
    // No mnemonic flag: an '&' is shown as it is, never underlines a letter.
    painter.drawText(captionArea, Qt::AlignCenter, text());
}

} // namespace ui
