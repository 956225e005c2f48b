#pragma once

#include <cairo.h>

namespace skin {

enum class MediaKind { video, audio, photo, settings };

// Draws the glyph of a media button with the current source, centred in a square of the given side.
void draw_media_glyph(cairo_t* cr, MediaKind kind, double centre_x, double centre_y, double side);

}  // namespace skin
