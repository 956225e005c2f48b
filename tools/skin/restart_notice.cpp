/*
 * Draws resource 183, the restart notice: a blue gradient with a faint sheen at the top, a
 * pixel-aligned orange frame with a dark line inside it, and three bold centred lines, each over a
 * dropped shadow. The frame colour and white are listed as exact colours so quantization keeps
 * them bit for bit; the bitmap is not keyed.
 */
#include "restart_notice.h"

#include "canvas.h"
#include "paint.h"
#include "skin_layout.h"
#include "skin_style.h"
#include "text.h"

#include <array>
#include <string_view>

namespace skin {

namespace {
constexpr double frame_width = 2;
constexpr std::array<std::string_view, 3> lines{"ERROR DURING USB READING.", "SYSTEM IS RESTARTED NOW.",
                                                "PLEASE WAIT. . ."};
constexpr double line_pitch = 50;
constexpr double text_size = 25;
}  // namespace

SkinBitmap draw_restart_notice()
{
    constexpr double w = layout::notice_width;
    constexpr double h = layout::notice_height;
    Canvas canvas(layout::notice_width, layout::notice_height);
    cairo_t* cr = canvas.cr();

    set_linear_gradient(
        cr, 0, 0, 0, h,
        {{0.0, Rgb::from_hex(0x2F5A9C)}, {0.45, Rgb::from_hex(0x1A3A6E)}, {1.0, Rgb::from_hex(0x0C1B38)}});
    cairo_paint(cr);
    set_linear_gradient(cr, 0, 0, 0, 40, {{0.0, Rgb{255, 255, 255}, 0.12}, {1.0, Rgb{255, 255, 255}, 0.0}});
    cairo_paint(cr);

    // Pixel-aligned, so the frame is exactly its colour all round.
    set_colour(cr, style::notice_frame);
    // Even-odd filling of the outer and inner rectangles leaves only the 2-pixel ring; the rule
    // goes back to winding afterwards so later paths fill normally.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, frame_width, frame_width, w - 2 * frame_width, h - 2 * frame_width);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    set_colour(cr, Rgb::from_hex(0x061024), 0.6);
    cairo_set_line_width(cr, 1.0);
    // The half-pixel offset puts the 1-pixel stroke exactly on the first row and column of pixels
    // inside the frame.
    cairo_rectangle(cr, frame_width + 0.5, frame_width + 0.5, w - 2 * frame_width - 1, h - 2 * frame_width - 1);
    cairo_stroke(cr);

    use_font(cr, text_size, FontWeight::bold);
    // Centre the block of three lines on the cap height rather than on ascent and descent.
    const double cap_height = text_size * 0.73;
    // The middle line's baseline is h / 2 + cap_height / 2, centring its caps; with h = 283 and
    // cap height 18.25 the baselines are 100.625, 150.625 and 200.625.
    const double first_baseline = h / 2 - line_pitch + cap_height / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double baseline = first_baseline + line_pitch * static_cast<double>(i);
        set_colour(cr, Rgb::from_hex(0x04091A), 0.55);
        // The shadow goes first, 2 units lower, so the white text drawn next covers all but its
        // lower edge.
        show_text_centred(cr, lines[i], w / 2, baseline + 2);
        set_colour(cr, Rgb{255, 255, 255});
        show_text_centred(cr, lines[i], w / 2, baseline);
    }

    return {"corvina", 183, canvas.flatten(Rgb{}), {style::notice_frame, Rgb{255, 255, 255}}, false};
}

}  // namespace skin
