#include "main_background.h"

#include "canvas.h"
#include "paint.h"
#include "skin_layout.h"
#include "skin_style.h"

#include <numbers>

namespace skin {

namespace {
constexpr Rgb sky_top = Rgb::from_hex(0x1D2532);
constexpr Rgb sky_bottom = Rgb::from_hex(0x090C11);

// The tray is a few pixels larger than the button column; its plain inside is the buttons' matte.
constexpr double tray_margin = 4.0;

void paint_sky(cairo_t* cr)
{
    set_linear_gradient(cr, 0, 0, 0, layout::screen_height,
                        {{0.0, sky_top}, {0.55, Rgb::from_hex(0x121821)}, {1.0, sky_bottom}});
    cairo_paint(cr);
    // A soft cool light over the list area, where the background shows while no list is open.
    set_radial_gradient(cr, 450, 250, 380,
                        {{0.0, Rgb::from_hex(0x3A6BA8), 0.22},
                         {0.6, Rgb::from_hex(0x2A4F80), 0.07},
                         {1.0, Rgb::from_hex(0x2A4F80), 0.0}});
    cairo_paint(cr);
}

void paint_rings(cairo_t* cr)
{
    // Faint concentric rings, like a speaker grille, for the empty list area.
    constexpr double cx = 441.0;
    constexpr double cy = 261.0;
    cairo_set_line_width(cr, 1.0);
    for (int i = 1; i <= 6; ++i) {
        set_colour(cr, Rgb::from_hex(0x8FB4E6), 0.075 - i * 0.008);
        cairo_arc(cr, cx, cy, 28.0 * i + 20.0, 0.0, 2.0 * std::numbers::pi);
        cairo_stroke(cr);
    }
    set_radial_gradient(cr, cx, cy, 46, {{0.0, Rgb::from_hex(0x6E9CD8), 0.16}, {1.0, Rgb::from_hex(0x6E9CD8), 0.0}});
    cairo_arc(cr, cx, cy, 46, 0.0, 2.0 * std::numbers::pi);
    cairo_fill(cr);
}

void paint_usb_mark(cairo_t* cr)
{
    // The USB trident, faint, in the middle of the rings: what the idle screen waits for.
    constexpr double pi = std::numbers::pi;
    cairo_save(cr);
    cairo_translate(cr, 441.0, 261.0);
    set_colour(cr, Rgb::from_hex(0x9CC0EE), 0.22);
    cairo_set_line_width(cr, 3.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 0, 26);
    cairo_line_to(cr, 0, -24);
    cairo_stroke(cr);
    cairo_move_to(cr, -7, -20);
    cairo_line_to(cr, 0, -32);
    cairo_line_to(cr, 7, -20);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, 0, 14);
    cairo_line_to(cr, -14, 2);
    cairo_line_to(cr, -14, -6);
    cairo_stroke(cr);
    cairo_arc(cr, -14, -9, 4, 0, 2 * pi);
    cairo_fill(cr);
    cairo_move_to(cr, 0, 6);
    cairo_line_to(cr, 13, -5);
    cairo_line_to(cr, 13, -10);
    cairo_stroke(cr);
    cairo_rectangle(cr, 9.5, -17, 7, 7);
    cairo_fill(cr);
    cairo_arc(cr, 0, 29, 5, 0, 2 * pi);
    cairo_fill(cr);
    cairo_restore(cr);
}

void paint_button_tray(cairo_t* cr)
{
    const double x = layout::media_button_x - tray_margin;
    const double y = layout::media_button_top - tray_margin;
    const double w = layout::media_button_width + 2 * tray_margin;
    const double h = layout::media_button_height * layout::media_button_count + 2 * tray_margin;
    // A faint lit rim around a recessed tray.
    rounded_rectangle(cr, x - 1.0, y - 1.0, w + 2.0, h + 2.0, 14.0);
    set_linear_gradient(cr, 0, y, 0, y + h, {{0.0, Rgb::from_hex(0x05070A), 0.9}, {1.0, Rgb::from_hex(0x3B4656), 0.9}});
    cairo_fill(cr);
    rounded_rectangle(cr, x, y, w, h, 13.0);
    set_colour(cr, style::button_tray);
    cairo_fill(cr);
}

void paint_footer(cairo_t* cr)
{
    // A hairline under the list area that fades out to both sides.
    constexpr double y = 462.5;
    cairo_set_line_width(cr, 1.0);
    set_linear_gradient(
        cr, 160, 0, 720, 0,
        {{0.0, style::accent_blue, 0.0}, {0.5, style::accent_blue, 0.55}, {1.0, style::accent_blue, 0.0}});
    cairo_move_to(cr, 160, y);
    cairo_line_to(cr, 720, y);
    cairo_stroke(cr);
}
}  // namespace

void paint_main_background(cairo_t* cr)
{
    paint_sky(cr);
    paint_rings(cr);
    paint_usb_mark(cr);
    paint_button_tray(cr);
    paint_footer(cr);
}

SkinBitmap draw_main_background()
{
    Canvas canvas(layout::screen_width, layout::screen_height);
    paint_main_background(canvas.cr());
    return {"halvane", 501, canvas.flatten(sky_bottom), {style::button_tray}, false};
}

}  // namespace skin
