/*
 * Provides small cairo helpers shared by the skin painters: channel mixing in 0-255 space, solid
 * or gradient sources set from Rgb values, and a rounded rectangle path. Each gradient setter
 * builds a pattern, adds every stop with its alpha, installs the pattern as the source and then
 * drops its own reference.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace skin {

namespace {
struct PatternRelease {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};

void add_stops_and_use(cairo_t* cr, cairo_pattern_t* pattern, std::initializer_list<GradientStop> stops)
{
    for (const GradientStop& stop : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.colour.r / 255.0, stop.colour.g / 255.0,
                                          stop.colour.b / 255.0, stop.alpha);
    }
    cairo_set_source(cr, pattern);
    // cairo_set_source takes its own reference, so releasing this one leaves the pattern alive for
    // as long as the context uses it.
    PatternRelease{}(pattern);
}

std::uint8_t blend(std::uint8_t from, std::uint8_t to, double amount)
{
    // The amount is clamped to 0-1 and the result is rounded. For example, blending 100 towards
    // 200 at 0.25 gives 125.
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * std::clamp(amount, 0.0, 1.0)));
}
}  // namespace

Rgb mix(Rgb from, Rgb to, double amount)
{
    return {blend(from.r, to.r, amount), blend(from.g, to.g, amount), blend(from.b, to.b, amount)};
}

Rgb lighter(Rgb colour, double amount)
{
    return mix(colour, {255, 255, 255}, amount);
}
Rgb darker(Rgb colour, double amount)
{
    return mix(colour, {0, 0, 0}, amount);
}

void set_colour(cairo_t* cr, Rgb colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, alpha);
}

void set_linear_gradient(cairo_t* cr, double x0, double y0, double x1, double y1,
                         std::initializer_list<GradientStop> stops)
{
    add_stops_and_use(cr, cairo_pattern_create_linear(x0, y0, x1, y1), stops);
}

void set_radial_gradient(cairo_t* cr, double cx, double cy, double radius, std::initializer_list<GradientStop> stops)
{
    add_stops_and_use(cr, cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, radius), stops);
}

void rounded_rectangle(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    // The radius is capped at half the shorter side, so a small box gets fully round ends instead
    // of overlapping arcs.
    const double r = std::min({radius, width / 2.0, height / 2.0});
    constexpr double quarter = std::numbers::pi / 2.0;
    // The new sub-path keeps the outline from joining any current point. The corners then follow
    // clockwise from the top right.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - r, y + r, r, -quarter, 0.0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0.0, quarter);
    cairo_arc(cr, x + r, y + height - r, r, quarter, 2.0 * quarter);
    cairo_arc(cr, x + r, y + r, r, 2.0 * quarter, 3.0 * quarter);
    cairo_close_path(cr);
}

}  // namespace skin
