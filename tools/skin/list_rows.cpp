#include "list_rows.h"

#include "canvas.h"
#include "paint.h"
#include "skin_layout.h"
#include "skin_style.h"

#include <array>

namespace skin {

namespace {
// The bar leaves a pixel above and below, so stacked rows are told apart, and a few pixels
// on the right, so the bar ends inside the light-blue panel rather than against the grey one.
constexpr double bar_top = 1;
constexpr double bar_bottom = layout::row_height - 1;
constexpr double bar_right = layout::row_width - 3;
// No larger than the distance to the band, so the band runs straight from end to end.
constexpr double bar_radius = layout::row_band_top - bar_top;

SkinBitmap draw_row(ButtonState state, int id)
{
    constexpr double band_top = layout::row_band_top;
    constexpr double band_bottom = layout::row_band_bottom;
    const Rgb plain = row_colour(state);
    Canvas canvas(layout::row_width, layout::row_height);
    cairo_t* cr = canvas.cr();

    set_colour(cr, style::list_panel);
    cairo_paint(cr);

    rounded_rectangle(cr, 0, bar_top, bar_right, bar_bottom - bar_top, bar_radius);
    set_linear_gradient(cr, 0, bar_top, 0, bar_bottom,
                        {{0.0, lighter(plain, 0.30)},
                         {(band_top - bar_top) / (bar_bottom - bar_top), plain},
                         {(band_bottom - bar_top) / (bar_bottom - bar_top), plain},
                         {1.0, darker(plain, 0.24)}});
    cairo_fill(cr);

    // The sheen and the shade stay above and below the band: icons lie on its plain colour.
    cairo_set_line_width(cr, 1.0);
    set_colour(cr, Rgb{255, 255, 255}, 0.45);
    cairo_move_to(cr, bar_radius, bar_top + 1.5);
    cairo_line_to(cr, bar_right - bar_radius, bar_top + 1.5);
    cairo_stroke(cr);
    set_colour(cr, darker(plain, 0.45), 0.6);
    cairo_move_to(cr, bar_radius, bar_bottom - 0.5);
    cairo_line_to(cr, bar_right - bar_radius, bar_bottom - 0.5);
    cairo_stroke(cr);

    set_colour(cr, plain);
    cairo_rectangle(cr, 0, band_top, bar_right, band_bottom - band_top);
    cairo_fill(cr);

    return {"corvina", id, canvas.flatten(style::list_panel), {plain, style::list_panel}, false};
}
}  // namespace

Rgb row_colour(ButtonState state)
{
    switch (state) {
    case ButtonState::normal:
        return style::row_normal;
    case ButtonState::disabled:
        return style::row_disabled;
    case ButtonState::pressed:
        return style::row_pressed;
    case ButtonState::selected:
        return style::row_selected;
    }
    return style::row_normal;
}

Rgb row_text_colour(ButtonState state)
{
    switch (state) {
    case ButtonState::normal:
        return style::text_normal;
    case ButtonState::disabled:
        return style::text_disabled;
    case ButtonState::pressed:
    case ButtonState::selected:
        return style::text_dark;
    }
    return style::text_normal;
}

std::vector<SkinBitmap> draw_list_rows()
{
    constexpr std::array<ButtonState, 4> states{ButtonState::normal, ButtonState::disabled, ButtonState::pressed,
                                                ButtonState::selected};
    std::vector<SkinBitmap> rows;
    for (std::size_t i = 0; i < states.size(); ++i) {
        rows.push_back(draw_row(states[i], 147 + static_cast<int>(i)));
    }
    return rows;
}

}  // namespace skin
