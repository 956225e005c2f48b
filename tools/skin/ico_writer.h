#pragma once

#include "icon_image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace skin {

// A Windows icon file: one 32-bit BGRA image with its AND mask for each entry.
std::vector<std::uint8_t> encode_ico(std::span<const IconImage> images);

}  // namespace skin
