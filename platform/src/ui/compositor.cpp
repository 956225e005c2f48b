/*
 * Builds the screen image from window layers and redraws only the damaged region. Damage collects
 * changed areas, clipped to the screen. Compose walks the layers from the top: it copies each
 * layer's part of the remaining damage, removes that part, and fills whatever no layer covers with
 * the background. The screen surface is created on first access, and each Compose clears the
 * damage.
 */
#include "platform/compositor.h"

#include <algorithm>
#include <cstring>

namespace platform {

Compositor::Compositor(int width, int height, Pixel background)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), background_(background) {}

Surface& Compositor::Pixels() const {
    // With a zero width or height the surface is never created and stays empty.
    if (screen_.Empty() && width_ > 0 && height_ > 0) {
        screen_ = Surface(width_, height_, background_);
    }
    return screen_;
}

const Surface& Compositor::Screen() const {
    return Pixels();
}

void Compositor::Damage(const Region& area) {
    damage_ = damage_.Union(area.Intersect(Rect{0, 0, width_, height_}));
    // Many scattered changes are kept as their bounds (more pixels, never fewer), so that the
    // cost of a change does not grow with the changes before it.
    if (damage_.Rects().size() > kMaxDamageRects) {
        // Example: once the region holds more than kMaxDamageRects rectangles, it becomes the
        // single rectangle bounding them.
        damage_ = Region(damage_.Bounds());
    }
}

void Compositor::DamageAll() {
    damage_ = Region(Rect{0, 0, width_, height_});
}

Region Compositor::Coverage(const CompositorLayer& layer) {
    if (!layer.visible || layer.rect.Empty()) {
        return {};
    }
    if (layer.shape == nullptr) {
        return Region(layer.rect);
    }
    // The shape is in layer coordinates, so it is moved to screen coordinates and clipped to the
    // layer's rectangle.
    return layer.shape->Offset(layer.rect.left, layer.rect.top).Intersect(layer.rect);
}

Region Compositor::Compose(std::span<const CompositorLayer> topFirst) {
    Surface& screen = Pixels();
    Region remaining = damage_;
    const Region composed = damage_;
    damage_ = {};
    for (const CompositorLayer& layer : topFirst) {
        // Once higher layers own every damaged pixel, lower layers are skipped.
        if (remaining.Empty()) {
            break;
        }
        // A layer without a surface covers nothing and subtracts nothing, so layers below it still
        // show through.
        if (!layer.surface) {
            continue;
        }
        const Region area = Coverage(layer).Intersect(remaining);
        if (area.Empty()) {
            continue;
        }
        const Surface& source = *layer.surface;
        for (const Rect& r : area.Rects()) {
            // Parts of the rectangle beyond the window's surface show the background.
            const Rect inSurface = Rect{0, 0, source.Width(), source.Height()}
                                       .Offset(layer.rect.left, layer.rect.top)
                                       .Intersect(r);
            for (int y = r.top; y < r.bottom; ++y) {
                auto row = screen.Row(y);
                if (y < inSurface.top || y >= inSurface.bottom || inSurface.Empty()) {
                    std::fill(row.begin() + r.left, row.begin() + r.right, background_);
                    continue;
                }
                std::fill(row.begin() + r.left, row.begin() + inSurface.left, background_);
                const auto from = source.Row(y - layer.rect.top);
                std::memcpy(&row[size_t(inSurface.left)],
                            &from[size_t(inSurface.left - layer.rect.left)],
                            size_t(inSurface.Width()) * sizeof(Pixel));
                std::fill(row.begin() + inSurface.right, row.begin() + r.right, background_);
            }
        }
        // Subtracting what this layer drew keeps lower layers from overwriting it.
        remaining = remaining.Subtract(area);
    }
    for (const Rect& r : remaining.Rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            auto row = screen.Row(y);
            std::fill(row.begin() + r.left, row.begin() + r.right, background_);
        }
    }
    // Returns the area redrawn, so the caller knows which pixels changed.
    return composed;
}

} // namespace platform
