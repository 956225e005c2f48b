#pragma once

#include "rgb.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace skin {

// An 8-bit palette picture, row after row from the top: what a BMP file holds.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::array<Rgb, 256> palette{};
    int palette_size = 0;
    std::vector<std::uint8_t> indices;

    Rgb colour_at(int x, int y) const { return palette[indices[static_cast<std::size_t>(y) * width + x]]; }
};

}  // namespace skin
