/*
 * Selects fonts with fixed rendering options, sizes a face so that its ascent plus descent fills a
 * pixel cell, and measures and places strings left, centred or right on a baseline. use_cell_font
 * calls use_font twice: once to get a scaled font whose FreeType face metrics can be read, then
 * again at the size those metrics give. resolved_font_family draws nothing; it builds a 1 x 1
 * surface only to learn which face fontconfig picked.
 */
#include "text.h"

#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <memory>

namespace skin {

namespace {
constexpr const char* family = "DejaVu Sans";

struct FontOptionsRelease {
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};
}  // namespace

void use_font(cairo_t* cr, double pixel_size, FontWeight weight)
{
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                           weight == FontWeight::bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, pixel_size);
    // Pinned so that a desktop's fontconfig settings (subpixel, full hinting) never change the bytes.
    std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options(cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options.get(), CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_SLIGHT);
    // With metrics hinting off, the advances text_advance returns are not rounded to whole pixels.
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options.get());
}

CellFont use_cell_font(cairo_t* cr, int cell_height, FontWeight weight)
{
    // The face's own metrics, in font units, decide the em size of the cell.
    use_font(cr, cell_height, weight);
    // Fallback metrics, used when the scaled font is not FreeType or its face cannot be locked:
    // the em is split 80/20 between ascent and descent.
    double units_per_em = 2048.0;
    double ascender = 0.8 * units_per_em;
    double descender = 0.2 * units_per_em;
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    if (cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
        if (FT_Face face = cairo_ft_scaled_font_lock_face(scaled); face != nullptr) {
            units_per_em = face->units_per_EM > 0 ? face->units_per_EM : units_per_em;
            ascender = face->ascender;
            // FreeType gives the descender as a negative number, so it is negated to get a
            // positive depth below the baseline.
            descender = -static_cast<double>(face->descender);
            const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            // The OS/2 Windows ascent and descent win over the face's own ascender and descender,
            // but only when their sum is positive.
            if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
                ascender = os2->usWinAscent;
                descender = os2->usWinDescent;
            }
            cairo_ft_scaled_font_unlock_face(scaled);
        }
    }
    // Example: cell 24, ascender 1900, descender 500, 2048 units per em gives 2400 cell units, a
    // font size of 24 * 2048 / 2400 = 20.48, an ascent of round(19) = 19 and a descent of 5.
    const double cell_units = ascender + descender > 0 ? ascender + descender : units_per_em;
    use_font(cr, cell_height * units_per_em / cell_units, weight);
    const double ascent = std::round(cell_height * ascender / cell_units);
    return {ascent, cell_height - ascent};
}

double text_advance(cairo_t* cr, std::string_view text)
{
    // A string_view need not end in a null, and cairo takes C strings, so the text is copied
    // first.
    const std::string owned(text);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, owned.c_str(), &extents);
    return extents.x_advance;
}

void show_text_at(cairo_t* cr, std::string_view text, double x, double baseline)
{
    const std::string owned(text);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, owned.c_str());
}

void show_text_centred(cairo_t* cr, std::string_view text, double centre_x, double baseline)
{
    // Starts half the advance left of the centre: an advance of 40 at centre 100 starts at 80.
    show_text_at(cr, text, centre_x - text_advance(cr, text) / 2.0, baseline);
}

void show_text_right(cairo_t* cr, std::string_view text, double right, double baseline)
{
    show_text_at(cr, text, right - text_advance(cr, text), baseline);
}

std::string resolved_font_family()
{
    const SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    const ContextPtr context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    use_font(cr, 12.0, FontWeight::regular);
    std::string name;
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    if (cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
        FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
        if (face != nullptr && face->family_name != nullptr) {
            name = face->family_name;
        }
        cairo_ft_scaled_font_unlock_face(scaled);
    }
    return name;
}

}  // namespace skin
