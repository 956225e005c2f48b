/*
 * Renders the list's page up and page down buttons; each PageButton entry gives a direction, a
 * state and the bitmap id. draw_button picks a PageLook and fills a rounded gradient body. It then
 * adds a clipped sheen or inner shadow, strokes a dark outline, and fills an arrow triangle; the
 * arrow gets a drop shadow only in the normal state. The result is flattened over the page gutter
 * colour with the colour key.
 */
#include "page_buttons.h"

#include "button_state.h"
#include "canvas.h"
#include "paint.h"
#include "skin_layout.h"
#include "skin_style.h"

#include <array>

namespace skin {

namespace {
enum class Direction { up, down };

struct PageButton {
    Direction direction;
    ButtonState state;
    int id;
};

// The ids do not follow one state order: down lists normal, disabled, pressed, while up lists
// normal, pressed, disabled.
constexpr std::array<PageButton, 6> buttons{{
    {Direction::down, ButtonState::normal, 151},
    {Direction::down, ButtonState::disabled, 152},
    {Direction::down, ButtonState::pressed, 153},
    {Direction::up, ButtonState::normal, 155},
    {Direction::up, ButtonState::pressed, 156},
    {Direction::up, ButtonState::disabled, 157},
}};

struct PageLook {
    Rgb top;
    Rgb bottom;
    Rgb arrow;
    double highlight;
    double top_shadow;
    double sink;
};

// Normal and selected both leave the switch and share the blue look returned after it.
PageLook look_of(ButtonState state)
{
    switch (state) {
    case ButtonState::pressed:
        return {Rgb::from_hex(0xE9B80C), Rgb::from_hex(0xFAD94C), Rgb::from_hex(0x000000), 0.0, 0.35, 1.5};
    case ButtonState::disabled:
        // A white arrow on grey, as the list shows a page button that has no page to go to.
        return {Rgb::from_hex(0x6B6E73), Rgb::from_hex(0x55585D), Rgb::from_hex(0xFFFFFF), 0.06, 0.0, 0.0};
    case ButtonState::normal:
    case ButtonState::selected:
        break;
    }
    return {Rgb::from_hex(0x639CDF), Rgb::from_hex(0x3464A6), Rgb::from_hex(0xFFFFFF), 0.30, 0.0, 0.0};
}

constexpr double w = layout::page_button_width;
constexpr double h = layout::page_button_height;
constexpr double inset = 1.0;
constexpr double radius = 8.0;

SkinBitmap draw_button(const PageButton& button)
{
    Canvas canvas(layout::page_button_width, layout::page_button_height);
    cairo_t* cr = canvas.cr();
    const PageLook look = look_of(button.state);

    rounded_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
    set_linear_gradient(cr, 0, inset, 0, h - inset, {{0.0, look.top}, {1.0, look.bottom}});
    cairo_fill(cr);

    cairo_save(cr);
    rounded_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
    cairo_clip(cr);
    // The sheen fades from the top edge to the middle of the button.
    if (look.highlight > 0.0) {
        set_linear_gradient(cr, 0, inset, 0, h / 2,
                            {{0.0, Rgb{255, 255, 255}, look.highlight}, {1.0, Rgb{255, 255, 255}, 0.0}});
        cairo_paint(cr);
    }
    if (look.top_shadow > 0.0) {
        set_linear_gradient(cr, 0, inset, 0, inset + 12, {{0.0, Rgb{}, look.top_shadow}, {1.0, Rgb{}, 0.0}});
        cairo_paint(cr);
    }
    cairo_restore(cr);

    cairo_set_line_width(cr, 1.0);
    // Offsetting by half a pixel and shrinking by one keeps the 1-pixel stroke entirely inside the
    // edge of the filled body.
    rounded_rectangle(cr, inset + 0.5, inset + 0.5, w - 2 * inset - 1, h - 2 * inset - 1, radius - 0.5);
    set_colour(cr, Rgb{}, 0.4);
    cairo_stroke(cr);

    // An equilateral-ish arrow head, large enough to hit with a thumb's glance.
    const double cx = w / 2;
    // The sink is nonzero only when pressed, where it moves the arrow 1.5 pixels down.
    const double cy = h / 2 + look.sink;
    const double half_width = 12;
    const double half_height = 7.5;
    // tip is the signed distance from cy to the apex. For up it is −7.5, so the apex sits 7.5
    // above centre and the 24-wide base sits 7.5 below.
    const double tip = button.direction == Direction::up ? -half_height : half_height;
    // dy shifts the whole triangle down; 1.2 gives the shadow copy under the normal arrow.
    auto triangle = [&](double dy) {
        cairo_move_to(cr, cx, cy + tip + dy);
        cairo_line_to(cr, cx + half_width, cy - tip + dy);
        cairo_line_to(cr, cx - half_width, cy - tip + dy);
        cairo_close_path(cr);
    };
    if (button.state == ButtonState::normal) {
        triangle(1.2);
        set_colour(cr, Rgb::from_hex(0x0D2445), 0.5);
        cairo_fill(cr);
    }
    triangle(0);
    set_colour(cr, look.arrow);
    cairo_fill(cr);

    return {"corvina", button.id, canvas.flatten(style::page_gutter, key_magenta), {}, true};
}
}  // namespace

std::vector<SkinBitmap> draw_page_buttons()
{
    std::vector<SkinBitmap> bitmaps;
    for (const PageButton& button : buttons) {
        bitmaps.push_back(draw_button(button));
    }
    return bitmaps;
}

}  // namespace skin
