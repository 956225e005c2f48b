#pragma once

#include "loaded_skin.h"
#include "window_region.h"

#include <cairo.h>

namespace skin {

enum class PreviewScene { browsing, idle, restart_notice };

// Assembles an 800 x 480 screen at (x, y) from the pictures read back, as the programs would
// draw them (colour-keyed where they use TransparentImage), with sample text in the programs'
// 24-unit font on top. While browsing, Corvina's window has the shape `region` (resource 177) and
// the player's window behind it shows through the opening and its slots.
void draw_screen_preview(cairo_t* cr, const LoadedSkin& skin, const WindowRegion& region, PreviewScene scene, double x,
                         double y);

}  // namespace skin
