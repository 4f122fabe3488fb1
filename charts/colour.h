#pragma once

#include <array>
#include <cstdint>

namespace charts {

// An RGB colour as the drawing surface receives it.
struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

inline constexpr Colour black{0, 0, 0};
inline constexpr Colour red{255, 0, 0};
inline constexpr Colour blue{0, 0, 255};
inline constexpr Colour green{0, 128, 0}; // the dark green, not 0, 255, 0
inline constexpr Colour white{255, 255, 255};

// Value i is shown in colour i, as a pie sector and as a bar.
inline constexpr std::array<Colour, 5> chartColours{black, red, blue, green, white};

} // namespace charts
