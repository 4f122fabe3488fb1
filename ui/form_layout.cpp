/*
 * Fits a stored form layout to the screen's resolution and to the text height its font really
 * gets. The font height is scaled by pixels per inch first; the text is then measured at that
 * height, and the ratio of measured to stored text height scales the control rectangles and the
 * button's font.
 */
#include "form_layout.h"

#include "fonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <cstdlib>

namespace ui {

QSize FormLayout::controlsExtent() const {
    QRect all = speedButton;
    for (const QRect& r : spinEdits) {
        all = all.united(r);
    }
    // Measured from the origin, so the margin left of and above the controls counts;
    // QRect::right() would be one pixel short.
    return {all.x() + all.width(), all.y() + all.height()};
}

int mulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1; // as MulDiv answers a zero denominator
    }
    const std::int64_t product = std::int64_t{number} * numerator;
    // Adding half the denominator to magnitudes rounds halves away from zero: -11 * 3 / 2 is (33 +
    // 1) / 2 = 17, returned as -17.
    const std::int64_t magnitude =
        (std::llabs(product) + std::llabs(denominator) / 2) / std::llabs(denominator);
    const bool negative = (product < 0) != (denominator < 0);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

namespace {

QRect scaled(const QRect& r, int numerator, int denominator) {
    // Position and size round separately, so a right edge can shift: x 1, width 1 at 3/2 ends at
    // 4, not 3.
    return {mulDiv(r.x(), numerator, denominator), mulDiv(r.y(), numerator, denominator),
            mulDiv(r.width(), numerator, denominator), mulDiv(r.height(), numerator, denominator)};
}

} // namespace

FormLayout fittedLayout(int pixelsPerInch,
                        const std::function<int(const QString& family, int height)>& textHeightOf) {
    FormLayout layout;
    if (pixelsPerInch != StoredPixelsPerInch) {
        layout.fontHeight = mulDiv(layout.fontHeight, pixelsPerInch, StoredPixelsPerInch);
    }
    const int textHeight = textHeightOf(layout.fontFamily, layout.fontHeight);
    // A height of zero or less leaves the stored geometry.
    if (textHeight != StoredTextHeight && textHeight > 0) {
        layout.speedButton = scaled(layout.speedButton, textHeight, StoredTextHeight);
        for (QRect& r : layout.spinEdits) {
            r = scaled(r, textHeight, StoredTextHeight);
        }
        layout.buttonFontHeight = mulDiv(layout.buttonFontHeight, textHeight, StoredTextHeight);
    }
    return layout;
}

FormLayout layoutForPrimaryScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int pixelsPerInch =
        screen != nullptr ? qRound(screen->logicalDotsPerInch()) : StoredPixelsPerInch;
    return fittedLayout(pixelsPerInch, [](const QString& family, int height) {
        return QFontMetrics(layoutFont(family, height)).height();
    });
}

} // namespace ui
