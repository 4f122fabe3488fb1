#pragma once

#include <QImage>
#include <QString>

namespace reference {

// Names the first pixel where `actual` differs from `expected` (or how their
// sizes, formats or pixel ratios differ), for a readable failure; empty when
// they are the same.
QString firstDifference(const QImage& actual, const QImage& expected);

} // namespace reference
