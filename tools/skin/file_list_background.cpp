#include "file_list_background.h"

#include "canvas.h"
#include "paint.h"
#include "skin_layout.h"
#include "skin_style.h"

#include <cmath>
#include <numbers>

namespace skin {

namespace {
constexpr double w = layout::list_width;
constexpr double h = layout::list_height;

// The light-blue list panel; the rows sit inside it and paint their corners in its colour.
constexpr double panel_left = 6;
constexpr double panel_top = 6;
constexpr double panel_right = layout::opening_left;
constexpr double panel_bottom = h - 6;

// The dark grey panel is L-shaped: a head that frames the opening and a leg down the left
// that carries the page buttons on its plain lower part.
constexpr double grey_left = layout::opening_left;
constexpr double grey_top = 6;
constexpr double grey_right = w - 6;
constexpr double head_bottom = 208;
constexpr double leg_right = 402;
constexpr double grey_bottom = h - 6;
constexpr double gutter_from = layout::page_up_y - 8;

constexpr double field_left = leg_right + 4;
constexpr double field_top = head_bottom + 4;

constexpr double corner = 5;
constexpr double pi = std::numbers::pi;

void grey_panel_path(cairo_t* cr)
{
    cairo_new_sub_path(cr);
    cairo_move_to(cr, grey_left, grey_top);
    cairo_arc(cr, grey_right - corner, grey_top + corner, corner, -pi / 2, 0);
    cairo_arc(cr, grey_right - corner, head_bottom - corner, corner, 0, pi / 2);
    cairo_arc_negative(cr, leg_right + corner, head_bottom + corner, corner, -pi / 2, -pi);
    cairo_arc(cr, leg_right - corner, grey_bottom - corner, corner, 0, pi / 2);
    cairo_line_to(cr, grey_left, grey_bottom);
    cairo_close_path(cr);
}

void paint_frame_and_ground(cairo_t* cr)
{
    set_colour(cr, Rgb::from_hex(0x0F141B));
    cairo_paint(cr);
    // A thin gold border in two tones, lit from above.
    set_linear_gradient(cr, 0, 0, 0, h,
                        {{0.0, Rgb::from_hex(0xF0D48C)}, {0.5, style::gold}, {1.0, Rgb::from_hex(0x9C7630)}});
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, 2, 2, w - 4, h - 4);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    set_colour(cr, Rgb::from_hex(0x5A4620));
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, 2.5, 2.5, w - 5, h - 5);
    cairo_stroke(cr);
}

void paint_list_panel(cairo_t* cr)
{
    rounded_rectangle(cr, panel_left, panel_top, panel_right - panel_left + corner, panel_bottom - panel_top, corner);
    set_colour(cr, style::list_panel);
    cairo_fill(cr);
    // A soft inner shadow above the first row only: inside the rows' area the panel stays plain.
    set_linear_gradient(cr, 0, panel_top, 0, layout::rows_top,
                        {{0.0, Rgb::from_hex(0x1D3A5C), 0.35}, {1.0, Rgb::from_hex(0x1D3A5C), 0.0}});
    cairo_rectangle(cr, panel_left, panel_top, panel_right - panel_left, layout::rows_top - panel_top);
    cairo_fill(cr);
}

void paint_grey_panel(cairo_t* cr)
{
    // Nothing of this panel may spill onto the list panel's last column, under the rows.
    cairo_save(cr);
    cairo_rectangle(cr, grey_left, 0, w - grey_left, h);
    cairo_clip(cr);
    grey_panel_path(cr);
    set_linear_gradient(cr, 0, grey_top, 0, gutter_from,
                        {{0.0, Rgb::from_hex(0x555C67)}, {0.45, Rgb::from_hex(0x3A4049)}, {1.0, style::page_gutter}});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    set_colour(cr, Rgb::from_hex(0x070A0E), 0.8);
    cairo_stroke(cr);

    // The player's view shows through here; a fine recessed bezel frames it.
    const double ox = layout::opening_left;
    const double oy = layout::opening_top;
    const double ow = layout::opening_right - ox;
    const double oh = layout::opening_bottom - oy;
    cairo_set_line_width(cr, 1.0);
    set_colour(cr, Rgb::from_hex(0x05070B), 0.85);
    cairo_rectangle(cr, ox - 0.5, oy - 0.5, ow + 1, oh + 1);
    cairo_stroke(cr);
    set_colour(cr, Rgb::from_hex(0x9AA3B0), 0.35);
    cairo_rectangle(cr, ox - 1.5, oy - 1.5, ow + 3, oh + 3);
    cairo_stroke(cr);

    // Plain under the page buttons: their matte.
    set_colour(cr, style::page_gutter);
    cairo_rectangle(cr, grey_left, gutter_from, leg_right - grey_left - 1, grey_bottom - gutter_from - 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

void paint_blue_field(cairo_t* cr)
{
    const double fw = grey_right - field_left;
    const double fh = grey_bottom - field_top;
    rounded_rectangle(cr, field_left, field_top, fw, fh, corner);
    set_linear_gradient(cr, 0, field_top, 0, grey_bottom,
                        {{0.0, Rgb::from_hex(0x3873BC)}, {1.0, Rgb::from_hex(0x15315C)}});
    cairo_fill(cr);

    cairo_save(cr);
    rounded_rectangle(cr, field_left, field_top, fw, fh, corner);
    cairo_clip(cr);
    // Sound waves drifting across the field.
    cairo_set_line_width(cr, 1.2);
    for (int wave = 0; wave < 5; ++wave) {
        const double base = field_top + fh * (0.35 + wave * 0.11);
        const double amplitude = 10.0 + wave * 3.0;
        const double phase = wave * 0.9;
        set_colour(cr, Rgb::from_hex(0xBFD8F6), 0.20 - wave * 0.03);
        for (double x = field_left; x <= grey_right; x += 2.0) {
            const double t = (x - field_left) / fw;
            const double y = base + amplitude * std::sin(t * 2.4 * pi + phase) * std::sin(t * pi);
            if (x == field_left) {
                cairo_move_to(cr, x, y);
            } else {
                cairo_line_to(cr, x, y);
            }
        }
        cairo_stroke(cr);
    }
    set_linear_gradient(cr, 0, field_top, 0, field_top + 30,
                        {{0.0, Rgb{255, 255, 255}, 0.16}, {1.0, Rgb{255, 255, 255}, 0.0}});
    cairo_paint(cr);
    cairo_restore(cr);

    cairo_set_line_width(cr, 1.0);
    rounded_rectangle(cr, field_left + 0.5, field_top + 0.5, fw - 1, fh - 1, corner);
    set_colour(cr, Rgb::from_hex(0x071426), 0.7);
    cairo_stroke(cr);
}
}  // namespace

SkinBitmap draw_file_list_background()
{
    Canvas canvas(layout::list_width, layout::list_height);
    cairo_t* cr = canvas.cr();
    paint_frame_and_ground(cr);
    paint_list_panel(cr);
    paint_grey_panel(cr);
    paint_blue_field(cr);
    return {"corvina", 159, canvas.flatten(Rgb{}), {style::list_panel, style::page_gutter}, false};
}

}  // namespace skin
