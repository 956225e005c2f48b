#pragma once

#include "rgb.h"
#include "rgb_image.h"

#include <cstdint>
#include <optional>
#include <span>

namespace skin {

// Turns a rendered premultiplied ARGB32 picture (cairo's layout) into plain RGB.
// Every pixel is composited over the matte, the colour that lies behind the picture on screen.
// With a key, pixels covered less than half become exactly the key and all others stay clear of it,
// so anti-aliased edges never blend towards magenta.
RgbImage flatten_over_matte(std::span<const std::uint32_t> argb, int width, int height, Rgb matte,
                            std::optional<Rgb> key = std::nullopt);

}  // namespace skin
