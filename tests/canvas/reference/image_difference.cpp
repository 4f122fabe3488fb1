/*
 * Compares two images in two stages, their shape and then their rows from the top down, and words
 * the first mismatch as text; a row goes pixel by pixel only when its raw bytes do not settle it.
 */
#include "tests/canvas/reference/image_difference.h"

#include <cstring>

namespace reference {

QString firstDifference(const QImage& actual, const QImage& expected) {
    // The loops below take their bounds and row length from `actual` alone, so `expected` must
    // match it before its rows are read.
    if (actual.size() != expected.size() || actual.format() != expected.format() ||
        actual.devicePixelRatio() != expected.devicePixelRatio()) {
        return QStringLiteral("image %1x%2 at %3 in format %4, expected %5x%6 at %7 in format %8")
            .arg(actual.width())
            .arg(actual.height())
            .arg(actual.devicePixelRatio())
            .arg(static_cast<int>(actual.format()))
            .arg(expected.width())
            .arg(expected.height())
            .arg(expected.devicePixelRatio())
            .arg(static_cast<int>(expected.format()));
    }
    // Whole rows first, where a row is whole bytes: screen grabs are
    // compared many times over.
    const auto rowBytes = actual.depth() % 8 == 0 ? static_cast<std::size_t>(actual.width()) *
                                                        static_cast<std::size_t>(actual.depth() / 8)
                                                  : 0;
    for (int y = 0; y < actual.height(); ++y) {
        // Padding is left out: 3 pixels of 24 bits compare 9 bytes of a 12-byte scan line. Unequal
        // bytes are not yet a difference: RGB32 has an unused byte, which pixel() gives as ff.
        if (rowBytes != 0 &&
            std::memcmp(actual.constScanLine(y), expected.constScanLine(y), rowBytes) == 0) {
            continue;
        }
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                // Eight hex digits, alpha first: opaque red reads ffff0000.
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'));
            }
        }
    }
    // Two null images end here too, having no rows.
    return {};
}

} // namespace reference
