/*
 * Draws the four media glyphs as filled cairo paths in the current source. draw_media_glyph maps a
 * 32-unit design square onto the requested square by translating to its top-left corner and
 * scaling, so each shape function uses fixed coordinates between 0 and 32. Save and restore undo
 * the transform afterwards. Shapes that need holes switch to the even-odd fill rule and set
 * winding back before returning.
 */
#include "media_glyphs.h"

#include "paint.h"

#include <cmath>
#include <numbers>

namespace skin {

namespace {
// Glyphs are designed on a 32-unit square.
constexpr double design_side = 32.0;
constexpr double pi = std::numbers::pi;

void video_camera(cairo_t* cr)
{
    rounded_rectangle(cr, 2.5, 8.5, 19.0, 15.0, 3.5);
    cairo_fill(cr);
    cairo_move_to(cr, 23.0, 13.6);
    cairo_line_to(cr, 29.5, 9.5);
    cairo_line_to(cr, 29.5, 22.5);
    cairo_line_to(cr, 23.0, 18.4);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void note_head(cairo_t* cr, double x, double y)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -0.38);
    cairo_scale(cr, 4.6, 3.5);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * pi);
    cairo_restore(cr);
    cairo_fill(cr);
}

// Draws two heads, two stems, and a slanted parallelogram beam 5.4 units deep that joins the stem
// tops.
void beamed_notes(cairo_t* cr)
{
    note_head(cr, 8.6, 24.6);
    note_head(cr, 23.6, 21.6);
    cairo_rectangle(cr, 11.4, 7.6, 2.4, 17.0);
    cairo_rectangle(cr, 26.4, 4.6, 2.4, 17.0);
    cairo_fill(cr);
    cairo_move_to(cr, 11.4, 7.6);
    cairo_line_to(cr, 28.8, 3.8);
    cairo_line_to(cr, 28.8, 9.2);
    cairo_line_to(cr, 11.4, 13.0);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void landscape_picture(cairo_t* cr)
{
    // Even-odd turns the second, inner rounded rectangle into a hole, leaving a frame 2.6 units
    // wide.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_rectangle(cr, 2.0, 5.0, 28.0, 22.0, 3.5);
    rounded_rectangle(cr, 4.6, 7.6, 22.8, 16.8, 1.5);
    cairo_fill(cr);
    // The mountain and the sun are drawn with winding again, inside the frame's hole.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr, 4.6, 24.4);
    cairo_line_to(cr, 12.2, 14.2);
    cairo_line_to(cr, 17.6, 20.6);
    cairo_line_to(cr, 20.6, 17.4);
    cairo_line_to(cr, 27.4, 24.4);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 21.6, 12.2, 2.6, 0.0, 2.0 * pi);
    cairo_fill(cr);
}

// Builds one closed outline. For each of the 8 teeth it runs along the root circle to the tooth's
// base, up one flank to the outer circle, across the tip arc and down the other flank. The first
// tooth starts at the top, angle −π/2, with a move_to instead of a root arc. The arc after the
// loop closes the gap from the last tooth back to the first.
void gear(cairo_t* cr)
{
    constexpr int teeth = 8;
    constexpr double outer = 14.2;
    constexpr double root = 10.8;
    constexpr double hole = 4.6;
    constexpr double tip_half = 0.17;   // radians of half a tooth's tip
    constexpr double base_half = 0.27;  // radians of half a tooth's base
    const double step = 2.0 * pi / teeth;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth; ++i) {
        const double a = i * step - pi / 2.0;
        const double cx = 16.0;
        const double cy = 16.0;
        if (i == 0) {
            cairo_move_to(cr, cx + root * std::cos(a - base_half), cy + root * std::sin(a - base_half));
        } else {
            cairo_arc(cr, cx, cy, root, a - step + base_half, a - base_half);
        }
        cairo_line_to(cr, cx + outer * std::cos(a - tip_half), cy + outer * std::sin(a - tip_half));
        cairo_arc(cr, cx, cy, outer, a - tip_half, a + tip_half);
        cairo_line_to(cr, cx + root * std::cos(a + base_half), cy + root * std::sin(a + base_half));
    }
    cairo_arc(cr, 16.0, 16.0, root, -pi / 2.0 + (teeth - 1) * step + base_half, -pi / 2.0 + teeth * step - base_half);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    // The hole is a separate sub-path, so the even-odd rule leaves it empty.
    cairo_arc(cr, 16.0, 16.0, hole, 0.0, 2.0 * pi);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}
}  // namespace

void draw_media_glyph(cairo_t* cr, MediaKind kind, double centre_x, double centre_y, double side)
{
    cairo_save(cr);
    // For example, side 30 centred at (w/2, 33) moves the origin 15 up and 15 left and scales by
    // 30/32 = 0.9375.
    cairo_translate(cr, centre_x - side / 2.0, centre_y - side / 2.0);
    cairo_scale(cr, side / design_side, side / design_side);
    switch (kind) {
    case MediaKind::video:
        video_camera(cr);
        break;
    case MediaKind::audio:
        beamed_notes(cr);
        break;
    case MediaKind::photo:
        landscape_picture(cr);
        break;
    case MediaKind::settings:
        gear(cr);
        break;
    }
    cairo_restore(cr);
}

}  // namespace skin
