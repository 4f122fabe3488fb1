#pragma once

#include "charts/geometry.h"

#include <cstdint>

namespace charts {

// The pie walks 628 steps of 0.01 radian from three o'clock; because y grows
// downward it turns clockwise on the screen.
inline constexpr std::int32_t PieSteps = 628;

// The outer end of the radial line of one step (0 to 627):
// trunc(75 + 60 cos(0.01 step)), trunc(75 + 60 sin(0.01 step)).
Point pieEndPoint(std::int32_t step);

} // namespace charts
