#pragma once

#include "loaded_skin.h"

#include <cairo.h>

namespace skin {

enum class PreviewScene { browsing, idle, restart_notice };

// Assembles an 800 x 480 screen at (x, y) from the pictures read back, as the programs would
// draw them (colour-keyed where they use TransparentImage), with sample text on top.
void draw_screen_preview(cairo_t* cr, const LoadedSkin& skin, PreviewScene scene, double x, double y);

}  // namespace skin
