/*
 * Owns a cairo ARGB32 image surface and its context through unique_ptrs with cairo's destroy
 * calls. argb copies the pixels out without stride padding, and flatten passes that copy to
 * flatten_over_matte.
 */
#include "canvas.h"

#include "matte_flatten.h"

#include <cstddef>
#include <cstring>

namespace skin {

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context_(cairo_create(surface_.get()))
{
    cairo_set_antialias(context_.get(), CAIRO_ANTIALIAS_GRAY);
}

std::vector<std::uint32_t> Canvas::argb() const
{
    // Flushing first makes earlier drawing visible in the surface memory.
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_);
    // With no surface data the result stays the right size and all zero.
    if (data == nullptr) {
        return pixels;
    }
    for (int y = 0; y < height_; ++y) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width_, data + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(width_) * 4);
    }
    return pixels;
}

RgbImage Canvas::flatten(Rgb matte, std::optional<Rgb> key) const
{
    return flatten_over_matte(argb(), width_, height_, matte, key);
}

}  // namespace skin
