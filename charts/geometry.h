#pragma once

#include <cstdint>

namespace charts {

// Client-area pixels: origin top left, x to the right, y downward.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const Point&, const Point&) = default;
};

// Edges as given; Top may lie below Bottom (the bars are stored that way).
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

} // namespace charts
