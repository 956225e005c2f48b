#pragma once

#include "skin_bitmap.h"

#include <cairo.h>

namespace skin {

// Paints the whole 800 x 480 main background; the status bar paints it too, under its own shadow.
void paint_main_background(cairo_t* cr);

// Halvane 501.
SkinBitmap draw_main_background();

}  // namespace skin
