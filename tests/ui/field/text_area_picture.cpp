/*
 * Compares two widgets pixel by pixel and explains a mismatch in words and pictures. Both are
 * rendered to images of one format; equal images end the work with an empty string. Otherwise the
 * text gives the differing sizes, or the count and bounds of the differing pixels plus a small
 * shift that would account for them. Three PNG files then go into the caller's folder, and the
 * text ends by naming it.
 */
#include "tests/ui/field/text_area_picture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace fieldtest {

namespace {

// Each pixel becomes an 8 by 8 block; scaled() doesn't smooth by default, so single-pixel
// differences keep hard edges.
constexpr int kEnlarged = 8;

// One common format without alpha lets the later comparisons depend on size and colour alone.
QImage pictureOf(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The two pictures one above the other and, below them, the expected one
// faded with every differing pixel in red.
QImage differenceOf(const QImage& shown, const QImage& expected) {
    // The larger of each dimension is taken, so an area that just one picture covers is marked red
    // too.
    const int width = std::max(shown.width(), expected.width());
    const int height = std::max(shown.height(), expected.height());
    QImage marked(width, height, QImage::Format_RGB32);
    marked.fill(Qt::white);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // This check must come first: pixel() is not valid for coordinates outside an image.
            const bool inBoth = shown.valid(x, y) && expected.valid(x, y);
            if (inBoth && shown.pixel(x, y) == expected.pixel(x, y)) {
                // A quarter of the contrast to white is kept: black gives 255 - 255 / 4 = 192,
                // white stays 255, so red stands out.
                const int grey = 255 - (255 - qGray(expected.pixel(x, y))) / 4;
                marked.setPixel(x, y, qRgb(grey, grey, grey));
            } else {
                marked.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    // The two extra rows, at y = height and y = 2 * height + 1, stay blue as separators.
    QImage sheet(width, 3 * height + 2, QImage::Format_RGB32);
    sheet.fill(Qt::blue);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, shown);
    painter.drawImage(0, height + 1, expected);
    painter.drawImage(0, 2 * height + 2, marked);
    painter.end();
    return sheet.scaled(sheet.size() * kEnlarged);
}

// Whether `shown` is `expected` moved by `by`, where the two overlap.
bool isMoved(const QImage& shown, const QImage& expected, QPoint by) {
    // The bounds keep both lookups inside their images: with by.y() = 2 and heights of 10, rows
    // 2..9 of shown meet rows 0..7 of expected. The strip uncovered by the move isn't compared.
    for (int y = std::max(0, by.y()); y < std::min(shown.height(), expected.height() + by.y());
         ++y) {
        for (int x = std::max(0, by.x()); x < std::min(shown.width(), expected.width() + by.x());
             ++x) {
            if (shown.pixel(x, y) != expected.pixel(x - by.x(), y - by.y()))
                return false;
        }
    }
    return true;
}

// The smallest move that makes `expected` into `shown` where they overlap,
// if there is one of a few pixels: a view scrolled a little, a line drawn
// lower.
std::optional<QPoint> moveBetween(const QImage& shown, const QImage& expected) {
    std::optional<QPoint> found;
    // The cheap length test runs before the pixel scan, and being strict it keeps the first of
    // equally short moves: (0, -1) wins over (-1, 0).
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -12; dx <= 12; ++dx) {
            const QPoint by(dx, dy);
            if ((dx != 0 || dy != 0) &&
                (!found || by.manhattanLength() < found->manhattanLength()) &&
                isMoved(shown, expected, by))
                found = by;
        }
    }
    return found;
}

} // namespace

QString pictureDifference(QWidget* shown, QWidget* expected, const QString& folder) {
    const QImage shownPicture = pictureOf(shown);
    const QImage expectedPicture = pictureOf(expected);
    if (shownPicture == expectedPicture)
        return {};

    QString how;
    if (shownPicture.size() != expectedPicture.size()) {
        how = QStringLiteral("the pictures are %1x%2 and %3x%4 pixels")
                  .arg(shownPicture.width())
                  .arg(shownPicture.height())
                  .arg(expectedPicture.width())
                  .arg(expectedPicture.height());
    } else {
        int count = 0;
        // Starts null, so the first union gives just that pixel's rectangle. right() and bottom()
        // are inclusive: one pixel at x = 5 reads as 5..5.
        QRect where;
        for (int y = 0; y < shownPicture.height(); ++y) {
            for (int x = 0; x < shownPicture.width(); ++x) {
                if (shownPicture.pixel(x, y) != expectedPicture.pixel(x, y)) {
                    ++count;
                    where |= QRect(x, y, 1, 1);
                }
            }
        }
        how = QStringLiteral("%1 pixels differ in x %2..%3, y %4..%5")
                  .arg(count)
                  .arg(where.left())
                  .arg(where.right())
                  .arg(where.top())
                  .arg(where.bottom());
        // Tried for equal sizes only. Positive numbers mean the shown picture lies further right
        // or lower than the expected one.
        if (const auto by = moveBetween(shownPicture, expectedPicture))
            how += QStringLiteral(" (where they overlap, the shown one is the expected one moved "
                                  "by %1, %2)")
                       .arg(by->x())
                       .arg(by->y());
    }
    // mkpath() also succeeds for an existing folder. On failure the description is still returned,
    // so a mismatch never yields the empty string that means equal.
    if (!QDir().mkpath(folder))
        return how + QStringLiteral(" (the folder %1 could not be made)").arg(folder);
    const QDir into(folder);
    // The file names are fixed, so a later mismatch reported into the same folder replaces these
    // pictures; callers wanting to keep several need separate folders.
    shownPicture.save(into.filePath(QStringLiteral("shown.png")));
    expectedPicture.save(into.filePath(QStringLiteral("expected.png")));
    differenceOf(shownPicture, expectedPicture)
        .save(into.filePath(QStringLiteral("difference.png")));
    return how + QStringLiteral(", see %1").arg(folder);
}

} // namespace fieldtest
