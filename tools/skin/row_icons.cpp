/*
 * Draws the twenty row icons: for each of the five glyph kinds, one bitmap per row state, a plain
 * field in the row's state colour with the glyph in the row's text colour. Ids run consecutively
 * from each kind's first id in id_order, so audio takes 160-163 and parent 178-181.
 */
#include "row_icons.h"

#include "button_state.h"
#include "canvas.h"
#include "list_rows.h"
#include "paint.h"
#include "row_icon_glyphs.h"
#include "skin_layout.h"

#include <array>

namespace skin {

namespace {
struct RowIcon {
    RowIconKind kind;
    int first_id;  // Normal; then Disabled, Pressed, Selected
};

constexpr std::array<RowIcon, 5> icons{{
    {RowIconKind::audio, 160},
    {RowIconKind::folder, 164},
    {RowIconKind::video, 168},
    {RowIconKind::photo, 172},
    {RowIconKind::parent, 178},
}};
// The preview adds a row's state index to first_id, so this order must match its numbering:
// normal, disabled, pressed, selected.
constexpr std::array<ButtonState, 4> id_order{ButtonState::normal, ButtonState::disabled, ButtonState::pressed,
                                              ButtonState::selected};

SkinBitmap draw_icon(RowIconKind kind, ButtonState state, int id)
{
    const Rgb field = row_colour(state);
    Canvas canvas(layout::icon_width, layout::icon_height);
    cairo_t* cr = canvas.cr();
    set_colour(cr, field);
    cairo_paint(cr);
    // The glyph takes the colour of the row's text, so icon and name read as one.
    set_colour(cr, row_text_colour(state));
    draw_row_icon_glyph(cr, kind);
    // Flattened onto the field colour, with both field and text colour kept exact, so the icon's
    // field stays identical to the row bar after quantization.
    return {"corvina", id, canvas.flatten(field), {field, row_text_colour(state)}, false};
}
}  // namespace

std::vector<SkinBitmap> draw_row_icons()
{
    std::vector<SkinBitmap> bitmaps;
    for (const RowIcon& icon : icons) {
        for (std::size_t i = 0; i < id_order.size(); ++i) {
            bitmaps.push_back(draw_icon(icon.kind, id_order[i], icon.first_id + static_cast<int>(i)));
        }
    }
    return bitmaps;
}

}  // namespace skin
