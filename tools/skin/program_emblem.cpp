/*
 * Paints the emblem in a 32-unit design space scaled to `side`, so every coordinate below is in
 * those units; save and restore give the caller back its transform and source.
 */
#include "program_emblem.h"

#include "paint.h"
#include "skin_style.h"

#include <numbers>

namespace skin {

void paint_program_emblem(cairo_t* cr, double x, double y, double side)
{
    const double u = side / 32.0;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, u, u);

    // Inset by half a unit so the 1-unit border stroke lies wholly inside the 32 x 32 square.
    rounded_rectangle(cr, 0.5, 0.5, 31.0, 31.0, 7.5);
    set_linear_gradient(cr, 0, 0, 0, 32, {{0.0, Rgb::from_hex(0x5E98DC)}, {1.0, Rgb::from_hex(0x24508E)}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    set_colour(cr, Rgb::from_hex(0x10233F), 0.9);
    cairo_stroke(cr);

    cairo_set_line_width(cr, 2.6);
    set_colour(cr, style::accent_orange);
    cairo_arc(cr, 16.0, 16.0, 10.0, 0.0, 2.0 * std::numbers::pi);
    cairo_stroke(cr);

    set_colour(cr, Rgb{255, 255, 255});
    // The play mark points right, its tip at the ring's centre height of 16.
    cairo_move_to(cr, 13.2, 10.6);
    cairo_line_to(cr, 22.2, 16.0);
    cairo_line_to(cr, 13.2, 21.4);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace skin
