#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <functional>

namespace ui {

// Where the window and its controls go. The layout is designed for a screen
// of 96 pixels per inch on which the window's font has a text height of 13; on
// another screen the font follows the screen's setting and, if its text
// height changes, the controls follow the font. The window's own position and
// size and the charts never scale.
struct WindowLayout {
    QRect window{199, 103, 560, 455}; // outer position and size on the screen
    QString fontFamily = QStringLiteral("MS Sans Serif");
    int fontHeight = -11; // an 11-pixel character height
    QRect button{464, 136, 81, 25};
    QString buttonFontFamily = QStringLiteral("Times New Roman");
    int buttonFontHeight = -16;
    std::array<QRect, 5> fields{{
        {464, 8, 81, 22},
        {464, 32, 81, 22},
        {464, 56, 81, 22},
        {464, 80, 81, 22},
        {464, 104, 81, 22},
    }};

    // The right and bottom edges of the controls: a client area smaller than
    // this scrolls.
    QSize controlsExtent() const;
};

inline constexpr int designPixelsPerInch = 96;
inline constexpr int designTextHeight = 13;

// number * numerator / denominator, rounded half away from zero, worked out in
// 64 bits so the product cannot overflow; a zero denominator gives -1.
int mulDiv(int number, int numerator, int denominator);

// The designed layout fitted to a screen: the font height scaled by
// pixelsPerInch / 96; then, where textHeightOf(that font) is not 13, the
// controls' positions and sizes and the button's font scaled by the new text
// height / 13.
WindowLayout
fittedLayout(int pixelsPerInch,
             const std::function<int(const QString& family, int height)>& textHeightOf);

// The designed layout fitted to the primary screen, measured with the fonts
// the window will use.
WindowLayout layoutForPrimaryScreen();

} // namespace ui
