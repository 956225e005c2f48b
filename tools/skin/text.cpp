#include "text.h"

#include "canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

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
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options.get());
}

double text_advance(cairo_t* cr, std::string_view text)
{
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
