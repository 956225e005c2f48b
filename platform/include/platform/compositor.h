// Composes a screen from top-level window surfaces, recomposing only the areas that changed. The
// standalone display and the display server both use it.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "platform/region.h"
#include "platform/surface.h"

namespace platform {

// One top-level window as the screen shows it.
struct CompositorLayer {
    Rect rect; // on the screen
    bool visible = false;
    const Region* shape = nullptr;          // window coordinates; null: the whole rectangle
    std::shared_ptr<const Surface> surface; // the window's pixels, (0, 0) at rect's corner
};

class Compositor {
public:
    // Beyond this many rectangles the damaged area is kept as its bounds.
    static constexpr size_t kMaxDamageRects = 256;

    Compositor(int width, int height, Pixel background = 0);

    // Marks an area of the screen as out of date.
    void Damage(const Region& area);
    void Damage(const Rect& area) { Damage(Region(area)); }
    void DamageAll();
    const Region& Pending() const { return damage_; }

    // Recomposes the damaged area from the layers, topmost first, and returns that area.
    Region Compose(std::span<const CompositorLayer> topFirst);

    // The screen's pixels are made at the first composition or look, so that a process that only
    // looks for windows (a window-less program) never holds a screen.
    const Surface& Screen() const;

    // The screen area a layer covers: its rectangle, cut by its shape.
    static Region Coverage(const CompositorLayer& layer);

private:
    Surface& Pixels() const;

    int width_;
    int height_;
    mutable Surface screen_;
    Pixel background_;
    Region damage_;
};

} // namespace platform
