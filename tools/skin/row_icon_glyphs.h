#pragma once

#include <cairo.h>

namespace skin {

enum class RowIconKind { audio, folder, video, photo, parent };

// Draws a row icon's glyph with the current source into the 24 x 28 icon at the origin.
// Glyphs keep two pixels clear of every edge so that the field around them stays plain.
void draw_row_icon_glyph(cairo_t* cr, RowIconKind kind);

}  // namespace skin
