#pragma once

#include "rgb.h"
#include "rgb_image.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace skin {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

// A transparent ARGB32 drawing surface with its cairo context.
class Canvas {
public:
    Canvas(int width, int height);

    cairo_t* cr() const { return context_.get(); }
    cairo_surface_t* surface() const { return surface_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // Premultiplied ARGB32 pixels, row after row from the top, without stride padding.
    std::vector<std::uint32_t> argb() const;
    RgbImage flatten(Rgb matte, std::optional<Rgb> key = std::nullopt) const;

private:
    int width_;
    int height_;
    SurfacePtr surface_;
    ContextPtr context_;
};

}  // namespace skin
