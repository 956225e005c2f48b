/*
 * Draws the five row icon glyphs with whatever source the caller has set, each as paths in a 24 x
 * 24 design space. draw_row_icon_glyph shifts that space 2 units down into the 24 x 28 icon and
 * wraps the glyph in save and restore, so line width, caps, joins and any other setting a glyph
 * changes do not leak to the caller. Glyphs that switch to the even-odd fill rule set winding back
 * themselves before drawing further paths.
 */
#include "row_icon_glyphs.h"

#include "paint.h"

#include <cmath>
#include <numbers>

namespace skin {

namespace {
constexpr double pi = std::numbers::pi;

void microphone(cairo_t* cr)
{
    // The microphone body is a capsule: its corner radius is half its width, so both ends are
    // round.
    rounded_rectangle(cr, 8.6, 4.0, 6.8, 12.6, 3.4);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Sweeping negatively from pi to 0 passes through pi / 2, which points down in cairo, so this
    // draws the cradle under the capsule.
    cairo_arc_negative(cr, 12.0, 11.6, 6.0, pi, 0.0);
    cairo_stroke(cr);
    cairo_move_to(cr, 12.0, 17.8);
    cairo_line_to(cr, 12.0, 21.6);
    cairo_stroke(cr);
    cairo_move_to(cr, 8.2, 22.6);
    cairo_line_to(cr, 15.8, 22.6);
    cairo_stroke(cr);
}

void folder(cairo_t* cr)
{
    // The back with its tab, then the front flap a little lower: a solid folder reads at 24 px.
    cairo_move_to(cr, 3.0, 7.5);
    cairo_line_to(cr, 9.4, 7.5);
    cairo_line_to(cr, 11.2, 9.4);
    cairo_line_to(cr, 20.0, 9.4);
    cairo_arc(cr, 20.0, 10.4, 1.0, -pi / 2.0, 0.0);
    cairo_line_to(cr, 21.0, 20.6);
    cairo_line_to(cr, 3.0, 20.6);
    cairo_close_path(cr);
    cairo_save(cr);
    // The back is filled in a group and painted at 62% alpha, giving a lighter shade of the same
    // source; the restore brings back the caller's source, which pop_group_to_source replaced.
    cairo_push_group(cr);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.62);
    cairo_restore(cr);
    // The front flap, at full strength, covers the back from y 11.6 down, leaving only the tab and
    // top strip pale.
    rounded_rectangle(cr, 2.6, 11.6, 18.8, 10.4, 1.2);
    cairo_fill(cr);
}

void film_reel(cairo_t* cr)
{
    constexpr double cx = 11.0;
    constexpr double cy = 12.6;
    // Even-odd filling punches the five holes and the hub out of the reel's disc.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, cx, cy, 8.4, 0.0, 2.0 * pi);
    for (int i = 0; i < 5; ++i) {
        // Holes start at the top (-pi / 2) and step 72 degrees round a circle of radius 4.6.
        const double a = -pi / 2.0 + i * 2.0 * pi / 5.0;
        // Without a new sub-path, cairo_arc would join each circle to the previous one with a
        // straight line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + 4.6 * std::cos(a), cy + 4.6 * std::sin(a), 2.0, 0.0, 2.0 * pi);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, 1.1, 0.0, 2.0 * pi);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The film running off the reel.
    cairo_set_line_width(cr, 2.2);
    // The film leaves the reel 1.1 units inside its lower edge, at y = 12.6 + 8.4 - 1.1 = 19.9,
    // and runs right to x 21.4.
    cairo_move_to(cr, cx, cy + 8.4 - 1.1);
    cairo_line_to(cr, 21.4, cy + 8.4 - 1.1);
    cairo_stroke(cr);
}

void framed_picture(cairo_t* cr)
{
    // Even-odd filling of the two rectangles leaves a frame 2 units wide.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 2.6, 5.6, 18.8, 16.8);
    cairo_rectangle(cr, 4.6, 7.6, 14.8, 12.8);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // A mountain outline standing on the frame's inner bottom edge; the small circle after it is
    // the sun.
    cairo_move_to(cr, 4.6, 20.4);
    cairo_line_to(cr, 9.6, 13.2);
    cairo_line_to(cr, 13.2, 17.6);
    cairo_line_to(cr, 15.2, 15.4);
    cairo_line_to(cr, 19.4, 20.4);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 15.6, 10.8, 1.6, 0.0, 2.0 * pi);
    cairo_fill(cr);
}

void parent_folder(cairo_t* cr)
{
    // An arrow that leaves the lower corner and rises, with ".." beside it.
    cairo_set_line_width(cr, 2.2);
    // A miter join keeps the shaft's bend at (8.4, 21.4) square.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_move_to(cr, 17.0, 21.4);
    cairo_line_to(cr, 8.4, 21.4);
    cairo_line_to(cr, 8.4, 10.0);
    cairo_stroke(cr);
    // The arrowhead's base at y 11.4 overlaps the shaft's top at 10.0, so the two join without a
    // gap.
    cairo_move_to(cr, 3.6, 11.4);
    cairo_line_to(cr, 8.4, 5.0);
    cairo_line_to(cr, 13.2, 11.4);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 15.6, 15.0, 1.5, 0.0, 2.0 * pi);
    cairo_fill(cr);
    cairo_arc(cr, 20.0, 15.0, 1.5, 0.0, 2.0 * pi);
    cairo_fill(cr);
}
}  // namespace

void draw_row_icon_glyph(cairo_t* cr, RowIconKind kind)
{
    cairo_save(cr);
    cairo_translate(cr, 0.0, 2.0);  // designed on 24 x 24, centred in the taller icon
    switch (kind) {
    case RowIconKind::audio:
        microphone(cr);
        break;
    case RowIconKind::folder:
        folder(cr);
        break;
    case RowIconKind::video:
        film_reel(cr);
        break;
    case RowIconKind::photo:
        framed_picture(cr);
        break;
    case RowIconKind::parent:
        parent_folder(cr);
        break;
    }
    cairo_restore(cr);
}

}  // namespace skin
