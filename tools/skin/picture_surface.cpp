/*
 * Turns decoded pictures back into cairo ARGB32 image surfaces so they can be painted. The palette
 * overload writes each pixel opaque, or fully transparent where colour_keyed is set and the colour
 * equals key_magenta. The icon overload converts straight-alpha BGRA bytes to cairo's
 * premultiplied form. Both flush the surface before writing its memory directly, mark it dirty
 * afterwards, and return the surface unfilled if cairo gives no pixel data.
 */
#include "picture_surface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace skin {

SurfacePtr surface_of(const IndexedImage& image, bool colour_keyed)
{
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
    // Flushing before touching the data pointer lets cairo finish any pending work; mark_dirty at
    // the end tells it the memory changed behind its back.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    // A surface in an error state has no pixel memory; it is returned as it is, unfilled.
    if (data == nullptr) {
        return surface;
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = image.colour_at(x, y);
            // A keyed pixel becomes 0, which is premultiplied black with alpha 0; any other colour
            // is opaque, e.g. (0x12, 0x34, 0x56) gives 0xFF123456.
            const std::uint32_t pixel = colour_keyed && c == key_magenta ? 0u
                                                                         : 0xFF000000u | (std::uint32_t{c.r} << 16) |
                                                                               (std::uint32_t{c.g} << 8) | c.b;
            // Rows are addressed by stride, which may exceed width * 4; memcpy stores the
            // native-endian 32-bit word that ARGB32 expects.
            std::memcpy(data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

SurfacePtr surface_of(const IconImage& image)
{
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.size, image.size));
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    if (data == nullptr) {
        return surface;
    }
    for (int y = 0; y < image.size; ++y) {
        for (int x = 0; x < image.size; ++x) {
            // Icon bytes are packed row after row with no padding, four per pixel in blue, green,
            // red, alpha order.
            const std::size_t at = (static_cast<std::size_t>(y) * image.size + x) * 4;
            const std::uint32_t a = image.bgra[at + 3];
            // Rounds to nearest: v = 200 with a = 128 gives (25600 + 127) / 255 = 100.
            auto premultiply = [a](std::uint32_t v) { return (v * a + 127) / 255; };
            const std::uint32_t pixel = (a << 24) | (premultiply(image.bgra[at + 2]) << 16) |
                                        (premultiply(image.bgra[at + 1]) << 8) | premultiply(image.bgra[at]);
            std::memcpy(data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace skin
