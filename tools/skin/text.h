#pragma once

#include <cairo.h>

#include <string>
#include <string_view>

namespace skin {

enum class FontWeight { regular, bold };

// Selects DejaVu Sans at a pixel size, with grey anti-aliasing and slight hinting on every machine.
void use_font(cairo_t* cr, double pixel_size, FontWeight weight);

// The font the programs draw with: a LOGFONT height that asks for a cell (the face's Windows ascent
// and descent) of that many pixels, as the platform's text engine sizes it. The UI font is 24.
struct CellFont {
    double ascent = 0;
    double descent = 0;
};
CellFont use_cell_font(cairo_t* cr, int cell_height, FontWeight weight);

double text_advance(cairo_t* cr, std::string_view text);
void show_text_at(cairo_t* cr, std::string_view text, double x, double baseline);
void show_text_centred(cairo_t* cr, std::string_view text, double centre_x, double baseline);
void show_text_right(cairo_t* cr, std::string_view text, double right, double baseline);

// The family fontconfig actually resolved for the skin's face; differs when DejaVu Sans is missing.
std::string resolved_font_family();

}  // namespace skin
