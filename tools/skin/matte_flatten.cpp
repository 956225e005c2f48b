/*
 * Composites each premultiplied ARGB pixel over a matte into an RgbImage. Channels come out by
 * shifting: alpha is the top byte, then red, green and blue. With a key, alpha is checked first,
 * and only pixels that are at least half covered get composited.
 */
#include "matte_flatten.h"

#include <cstddef>

namespace skin {

namespace {
// Adds the matte's share, matte × (255 − alpha) / 255 rounded to nearest, to the channel that is
// already premultiplied. For example, channel 100 at alpha 128 over matte 200 gives 100 + 100 =
// 200. Sums above 255 clamp.
std::uint8_t over(std::uint32_t premultiplied, std::uint32_t alpha, std::uint8_t matte)
{
    const std::uint32_t value = premultiplied + ((255 - alpha) * matte + 127) / 255;
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}
}  // namespace

RgbImage flatten_over_matte(std::span<const std::uint32_t> argb, int width, int height, Rgb matte,
                            std::optional<Rgb> key)
{
    RgbImage image(width, height);
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Stops at the shorter of width × height and the span's length.
    for (std::size_t i = 0; i < count && i < argb.size(); ++i) {
        const std::uint32_t p = argb[i];
        const std::uint32_t alpha = p >> 24;
        if (key && alpha < 128) {
            image.pixels[i] = *key;
            continue;
        }
        Rgb c{over((p >> 16) & 0xFF, alpha, matte.r), over((p >> 8) & 0xFF, alpha, matte.g),
              over(p & 0xFF, alpha, matte.b)};
        if (key && c == *key) {
            c.g = 1;  // a covered pixel must never read as transparent
        }
        image.pixels[i] = c;
    }
    return image;
}

}  // namespace skin
