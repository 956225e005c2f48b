/*
 * Renders the emblem once per icon size and converts cairo's premultiplied ARGB pixels into
 * straight-alpha BGRA bytes, the layout surface_of(IconImage) reads back. Sizes come out smallest
 * first.
 */
#include "program_icon.h"

#include "canvas.h"
#include "program_emblem.h"

#include <array>
#include <cstddef>

namespace skin {

namespace {
IconImage draw_size(int side)
{
    Canvas canvas(side, side);
    paint_program_emblem(canvas.cr(), 0, 0, side);
    IconImage image;
    image.size = side;
    image.bgra.reserve(static_cast<std::size_t>(side) * side * 4);
    for (std::uint32_t p : canvas.argb()) {
        const std::uint32_t alpha = p >> 24;
        // Icons carry straight alpha; cairo keeps colours premultiplied.
        auto straight = [alpha](std::uint32_t premultiplied) {
            // Rounds to nearest and never divides by zero: premultiplied 100 with alpha 128 gives
            // (25500 + 64) / 128 = 199; fully transparent pixels become 0.
            return static_cast<std::uint8_t>(alpha == 0 ? 0 : (premultiplied * 255 + alpha / 2) / alpha);
        };
        // Bytes go out blue, green, red, alpha, taking the ARGB word from its low byte upward.
        image.bgra.push_back(straight(p & 0xFF));
        image.bgra.push_back(straight((p >> 8) & 0xFF));
        image.bgra.push_back(straight((p >> 16) & 0xFF));
        image.bgra.push_back(static_cast<std::uint8_t>(alpha));
    }
    return image;
}
}  // namespace

std::vector<IconImage> draw_program_icon()
{
    constexpr std::array<int, 2> sides{16, 32};
    std::vector<IconImage> images;
    for (int side : sides) {
        images.push_back(draw_size(side));
    }
    return images;
}

}  // namespace skin
