#pragma once

#include <QAbstractButton>

namespace ui {

// The window's draw button, "Построить". It is painted as a classic raised 3-D panel
// with a centred caption, reacts to the left mouse button only and never
// takes the keyboard focus, so pressing it leaves the caret in the field the
// user was typing in. It has no keyboard accelerator: neither a focused-key
// press nor an '&' mnemonic in the caption can click it. Its colours are its
// own, the same on a light or a dark theme.
class DrawButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit DrawButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pinColours();
};

} // namespace ui
