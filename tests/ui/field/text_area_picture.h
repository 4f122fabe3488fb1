#pragma once

// Pictures of two text areas compared pixel for pixel: what the field shows
// against what a bare QPlainTextEdit set up like it shows. Where they
// differ, both pictures and one of their difference are written to a folder
// that the failure message names, to look at.

#include <QString>

class QWidget;

namespace fieldtest {

// Empty when `shown` and `expected` draw the same picture; otherwise how
// they differ, with the folder (made under `folder`) that holds shown.png,
// expected.png and difference.png: the two pictures and, below them, the
// differing pixels in red, all eight times enlarged.
QString pictureDifference(QWidget* shown, QWidget* expected, const QString& folder);

} // namespace fieldtest
