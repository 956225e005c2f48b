#include "status_bar.h"

#include "canvas.h"
#include "main_background.h"
#include "paint.h"
#include "program_emblem.h"
#include "skin_layout.h"
#include "skin_style.h"
#include "text.h"

namespace skin {

namespace {
// The bar proper ends here; below it a short shadow falls onto the main background.
constexpr double bar_bottom = 54.0;
}  // namespace

SkinBitmap draw_status_bar()
{
    Canvas canvas(layout::screen_width, layout::status_bar_height);
    cairo_t* cr = canvas.cr();
    // The same background as 501 underneath, so that the shadow's lower end meets it seamlessly.
    paint_main_background(cr);

    set_linear_gradient(cr, 0, bar_bottom, 0, layout::status_bar_height, {{0.0, Rgb{}, 0.55}, {1.0, Rgb{}, 0.0}});
    cairo_rectangle(cr, 0, bar_bottom, layout::screen_width, layout::status_bar_height - bar_bottom);
    cairo_fill(cr);

    set_linear_gradient(
        cr, 0, 0, 0, bar_bottom,
        {{0.0, Rgb::from_hex(0x2B3544)}, {0.5, Rgb::from_hex(0x1E2631)}, {1.0, Rgb::from_hex(0x161C25)}});
    cairo_rectangle(cr, 0, 0, layout::screen_width, bar_bottom);
    cairo_fill(cr);

    // A glossy top edge and an accent line along the bottom edge.
    set_colour(cr, Rgb{255, 255, 255}, 0.08);
    cairo_rectangle(cr, 0, 0, layout::screen_width, 1);
    cairo_fill(cr);
    set_linear_gradient(cr, 0, 0, layout::screen_width, 0,
                        {{0.0, style::accent_blue, 0.15},
                         {0.35, style::accent_blue, 0.95},
                         {0.75, style::accent_blue, 0.95},
                         {1.0, style::accent_blue, 0.15}});
    cairo_rectangle(cr, 0, bar_bottom - 2, layout::screen_width, 2);
    cairo_fill(cr);

    paint_program_emblem(cr, 18, 9, 34);
    set_colour(cr, Rgb::from_hex(0xE9EEF4));
    use_font(cr, 20, FontWeight::bold);
    show_text_at(cr, "Media", 64, 33);
    const double after_title = 64 + text_advance(cr, "Media ");
    set_colour(cr, Rgb::from_hex(0x8896A8));
    use_font(cr, 20, FontWeight::regular);
    show_text_at(cr, "USB", after_title, 33);

    // Separates the status labels from the empty right-hand side.
    set_linear_gradient(
        cr, 0, 8, 0, 44,
        {{0.0, Rgb{255, 255, 255}, 0.0}, {0.5, Rgb{255, 255, 255}, 0.14}, {1.0, Rgb{255, 255, 255}, 0.0}});
    cairo_rectangle(cr, 580, 8, 1, 36);
    cairo_fill(cr);

    return {"halvane", 502, canvas.flatten(Rgb{}), {}, false};
}

}  // namespace skin
