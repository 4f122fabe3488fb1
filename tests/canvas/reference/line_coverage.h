#pragma once

#include "charts/geometry.h"

#include <QSize>

#include <cstdint>
#include <functional>

namespace reference {

// Told of each device pixel a line may cover, and whether it surely does.
using CoverPixel = std::function<void(long x, long y, bool surely)>;

// The device pixels of a layer of `deviceSize` at `ratio` that the canvas's
// line from `from` to `to` with a pen of `width` covers, by the rules
// reference_layer.h describes, each told to `cover` once. `surely` is false
// for a pixel Qt's rounding may leave out.
void lineCoverage(charts::Point from, charts::Point to, std::int32_t width, qreal ratio,
                  QSize deviceSize, const CoverPixel& cover);

} // namespace reference
