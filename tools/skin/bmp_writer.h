#pragma once

#include "indexed_image.h"

#include <cstdint>
#include <vector>

namespace skin {

// An 8-bit BI_RGB Windows bitmap: file header, 40-byte info header, 256 palette entries, bottom-up rows.
std::vector<std::uint8_t> encode_bmp(const IndexedImage& image);

}  // namespace skin
