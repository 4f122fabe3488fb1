/*
 * Fits the window's design-time geometry to the screen in two stages. The font height is first
 * scaled by pixel density, then the text height measured at that size, against the design's,
 * scales the button, the fields and the button's font. Measuring goes through a callback, so the
 * fitting itself needs no screen.
 */
#include "ui/window_layout.h"

#include "ui/fonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <cstdlib>

namespace ui {

QSize WindowLayout::controlsExtent() const {
    QRect all = button;
    for (const QRect& r : fields) {
        all = all.united(r);
    }
    // x + width, not right(), which in QRect is one pixel less.
    return {all.x() + all.width(), all.y() + all.height()};
}

int mulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1; // no scale at all; no caller passes one
    }
    const std::int64_t product = std::int64_t{number} * numerator;
    // Half the divisor is added to the magnitude, so halves round away from zero: 5 * 1 / 2 gives
    // 3, and -5 gives -3.
    const std::int64_t magnitude =
        (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    const bool negative = (product < 0) != (denominator < 0);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

namespace {

QRect scaled(const QRect& r, int numerator, int denominator) {
    return {mulDiv(r.x(), numerator, denominator), mulDiv(r.y(), numerator, denominator),
            mulDiv(r.width(), numerator, denominator), mulDiv(r.height(), numerator, denominator)};
}

} // namespace

WindowLayout
fittedLayout(int pixelsPerInch,
             const std::function<int(const QString& family, int height)>& textHeightOf) {
    WindowLayout layout;
    if (pixelsPerInch != designPixelsPerInch) {
        layout.fontHeight = mulDiv(layout.fontHeight, pixelsPerInch, designPixelsPerInch);
    }
    // Must follow the font scaling above, since the measured height drives everything below.
    const int textHeight = textHeightOf(layout.fontFamily, layout.fontHeight);
    // A height of zero or less keeps the design geometry.
    if (textHeight != designTextHeight && textHeight > 0) {
        layout.button = scaled(layout.button, textHeight, designTextHeight);
        for (QRect& r : layout.fields) {
            r = scaled(r, textHeight, designTextHeight);
        }
        layout.buttonFontHeight = mulDiv(layout.buttonFontHeight, textHeight, designTextHeight);
    }
    return layout;
}

WindowLayout layoutForPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int pixelsPerInch =
        screen != nullptr ? qRound(screen->logicalDotsPerInch()) : designPixelsPerInch;
    return fittedLayout(pixelsPerInch, [](const QString& family, int height) {
        return QFontMetrics(layoutFont(family, height)).height();
    });
}

} // namespace ui
