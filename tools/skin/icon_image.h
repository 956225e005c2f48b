#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skin {

// One square image of an .ico file: straight (not premultiplied) BGRA, rows from the top.
struct IconImage {
    int size = 0;
    std::vector<std::uint8_t> bgra;

    std::uint8_t alpha_at(int x, int y) const { return bgra[(static_cast<std::size_t>(y) * size + x) * 4 + 3]; }
};

}  // namespace skin
