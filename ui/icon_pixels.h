#pragma once

#include <cstdint>
#include <span>

namespace ui {

// One size of the window icon: size x size grey levels, row by row.
struct IconPixels {
    int size;
    const std::uint8_t* greys;
};

// Every size of the icon, smallest first: the pixels of the PNGs the hicolor
// theme gets (resources/fivecharts-<size>.png), which the build writes into a
// table of its own (write_icon_pixels). Read straight into a QImage, where a
// PNG would go through QImageReader and its scan of every image format
// plugin on the machine.
std::span<const IconPixels> iconPixels();

} // namespace ui
