/*
 * Renders the media buttons as tiles of the button size, one bitmap per button and state,
 * flattened over the tray colour with the colour key. draw_media_buttons walks the button table
 * and then the state order, numbering each bitmap from the button's first id. draw_button picks a
 * TileLook for the state and paints in layers: gradient body, clipped sheen or inner shadow, dark
 * outline, glyph with an optional drop shadow, then caption. The sink value shifts glyph and
 * caption down together, so a pressed tile looks pushed in.
 */
#include "media_buttons.h"

#include "button_state.h"
#include "canvas.h"
#include "media_glyphs.h"
#include "paint.h"
#include "skin_layout.h"
#include "skin_style.h"
#include "text.h"

#include <array>
#include <string_view>

namespace skin {

namespace {
struct MediaButton {
    MediaKind kind;
    std::string_view caption;
    int first_id;  // Normal; then Disabled, Pressed, Selected
};

// Ids run four per button in id_order, so each first_id is 4 above the previous one: audio takes
// 503-506 and video 515-518.
constexpr std::array<MediaButton, 4> buttons{{
    {MediaKind::audio, "AUDIO", 503},
    {MediaKind::photo, "PHOTO", 507},
    {MediaKind::settings, "SETTINGS", 511},
    {MediaKind::video, "VIDEO", 515},
}};
// The position in this array is added to first_id. For example, pressed is index 2, so the photo
// button's pressed bitmap gets 507 + 2 = 509.
constexpr std::array<ButtonState, 4> id_order{ButtonState::normal, ButtonState::disabled, ButtonState::pressed,
                                              ButtonState::selected};

struct TileLook {
    Rgb top;
    Rgb bottom;
    Rgb glyph;
    Rgb caption;
    double highlight;   // white sheen along the top edge
    double top_shadow;  // inner shadow of a pushed tile
    double sink;        // how far the content moves down when pushed
    double glyph_shadow;
};

// Only pressed has a nonzero sink and top_shadow, and only normal has a glyph shadow. The trailing
// return gives an all-zero look for any value outside the four cases.
TileLook look_of(ButtonState state)
{
    switch (state) {
    case ButtonState::normal:
        return {Rgb::from_hex(0x3D4A5C),
                Rgb::from_hex(0x252D39),
                Rgb::from_hex(0xEEF2F7),
                Rgb::from_hex(0xA3B3C6),
                0.18,
                0.0,
                0.0,
                0.45};
    case ButtonState::disabled:
        return {Rgb::from_hex(0x2A2F36),
                Rgb::from_hex(0x23272D),
                Rgb::from_hex(0x565D67),
                Rgb::from_hex(0x4D535C),
                0.04,
                0.0,
                0.0,
                0.0};
    case ButtonState::pressed:
        return {Rgb::from_hex(0x161D26),
                Rgb::from_hex(0x222B37),
                Rgb::from_hex(0xC4D0DE),
                Rgb::from_hex(0x8494A8),
                0.0,
                0.55,
                1.5,
                0.0};
    case ButtonState::selected:
        return {Rgb::from_hex(0xFCB452),
                Rgb::from_hex(0xE47E12),
                Rgb::from_hex(0x1F1710),
                Rgb::from_hex(0x3B2408),
                0.38,
                0.0,
                0.0,
                0.0};
    }
    return {};
}

// The tile keeps a pixel clear on each side, so touching buttons show a fine gap of the tray.
constexpr double inset = 1.0;
constexpr double radius = 10.0;

void tile_path(cairo_t* cr, double grow = 0.0)
{
    rounded_rectangle(cr, inset - grow, inset - grow, layout::media_button_width - 2 * (inset - grow),
                      layout::media_button_height - 2 * (inset - grow), radius + grow);
}

SkinBitmap draw_button(const MediaButton& button, ButtonState state, int id)
{
    constexpr double w = layout::media_button_width;
    constexpr double h = layout::media_button_height;
    Canvas canvas(layout::media_button_width, layout::media_button_height);
    cairo_t* cr = canvas.cr();
    const TileLook look = look_of(state);

    tile_path(cr);
    set_linear_gradient(cr, 0, inset, 0, h - inset, {{0.0, look.top}, {1.0, look.bottom}});
    cairo_fill(cr);

    // The clip keeps the sheen and the inner shadow, both painted with cairo_paint, inside the
    // tile. The restore drops the clip again before the outline is stroked.
    cairo_save(cr);
    tile_path(cr);
    cairo_clip(cr);
    if (look.highlight > 0.0) {
        set_linear_gradient(cr, 0, inset, 0, inset + 26,
                            {{0.0, Rgb{255, 255, 255}, look.highlight}, {1.0, Rgb{255, 255, 255}, 0.0}});
        cairo_paint(cr);
        cairo_set_line_width(cr, 1.0);
        // Adds a 1-pixel bright rim along the top at 1.2 times the sheen's strength, fading out
        // over 14 pixels.
        tile_path(cr, -0.5);
        set_linear_gradient(cr, 0, inset, 0, inset + 14,
                            {{0.0, Rgb{255, 255, 255}, look.highlight * 1.2}, {1.0, Rgb{255, 255, 255}, 0.0}});
        cairo_stroke(cr);
    }
    if (look.top_shadow > 0.0) {
        set_linear_gradient(cr, 0, inset, 0, inset + 14, {{0.0, Rgb{}, look.top_shadow}, {1.0, Rgb{}, 0.0}});
        cairo_paint(cr);
    }
    cairo_restore(cr);

    // A dark outline keeps the tile crisp against the tray.
    cairo_set_line_width(cr, 1.0);
    tile_path(cr, -0.5);
    // The selected tile is light, so its outline is drawn at a little over half the darkness of
    // the others.
    set_colour(cr, Rgb{}, state == ButtonState::selected ? 0.25 : 0.45);
    cairo_stroke(cr);

    // The glyph centre sits 33 pixels down plus the sink. The shadow copy is the same glyph 1.2
    // pixels lower, drawn first so the real glyph covers it.
    const double glyph_y = 33.0 + look.sink;
    if (look.glyph_shadow > 0.0) {
        set_colour(cr, Rgb{}, look.glyph_shadow);
        draw_media_glyph(cr, button.kind, w / 2.0, glyph_y + 1.2, 30.0);
    }
    set_colour(cr, look.glyph);
    draw_media_glyph(cr, button.kind, w / 2.0, glyph_y, 30.0);

    use_font(cr, 9.5, FontWeight::bold);
    set_colour(cr, look.caption);
    show_text_centred(cr, button.caption, w / 2.0, 66.0 + look.sink);

    // Flattens over the tray colour, so partly covered edge pixels blend into what surrounds the
    // button on screen.
    return {"halvane", id, canvas.flatten(style::button_tray, key_magenta), {}, true};
}
}  // namespace

std::vector<SkinBitmap> draw_media_buttons()
{
    std::vector<SkinBitmap> bitmaps;
    for (const MediaButton& button : buttons) {
        for (std::size_t i = 0; i < id_order.size(); ++i) {
            bitmaps.push_back(draw_button(button, id_order[i], button.first_id + static_cast<int>(i)));
        }
    }
    return bitmaps;
}

}  // namespace skin
