/*
 * Composes a preview of the whole screen from the skin bitmaps that were read back, for one of
 * three scenes. draw_screen_preview translates to (x, y), clips to the screen and clears it to
 * black; a scene function then blits bitmaps by library and id, later ones over earlier ones, and
 * draws sample status and row text. A missing bitmap is skipped silently, so an incomplete skin
 * still previews. The restart scene is the idle scene with the notice on top.
 */
#include "screen_preview.h"

#include "button_state.h"
#include "list_rows.h"
#include "paint.h"
#include "picture_surface.h"
#include "skin_layout.h"
#include "text.h"

#include <array>
#include <string_view>

namespace skin {

namespace {
void blit(cairo_t* cr, const LoadedSkin& skin, std::string_view library, int id, double x, double y,
          bool colour_keyed = false)
{
    // find gives null for a picture that was not read back; nothing is drawn then.
    const LoadedBitmap* bitmap = skin.find(library, id);
    if (bitmap == nullptr) {
        return;
    }
    // Keyed blits leave magenta pixels transparent, so whatever lies under them shows through.
    const SurfacePtr surface = surface_of(bitmap->image, colour_keyed);
    cairo_set_source_surface(cr, surface.get(), x, y);
    cairo_paint(cr);
}

// The programs' UI font, and where DrawTextW with DT_VCENTER puts the baseline in a rectangle.
constexpr int ui_font_height = 24;

// For the status strip from 0 to 48, above = (48 - 24) / 2 = 12, so the baseline is 12 + ascent; a
// row band of 28 gives above = 2.
double centred_baseline(const CellFont& font, int top, int bottom)
{
    // The platform centres in whole pixels: the division is an integer one on purpose.
    const int above = (bottom - top - ui_font_height) / 2;
    return top + above + font.ascent;
}

void status_text(cairo_t* cr, std::string_view text)
{
    const CellFont font = use_cell_font(cr, ui_font_height, FontWeight::regular);
    set_colour(cr, Rgb{255, 255, 255});
    // Right-aligned at x 561 in the 48-unit strip at the top of the screen.
    show_text_right(cr, text, 561, centred_baseline(font, 0, 48));  // the status area
}

struct SampleRow {
    int state_index;  // 0 Normal, 1 Disabled, 2 Pressed, 3 Selected: the order of the ids
    int icon_first_id;
    std::string_view name;
};

constexpr std::array<ButtonState, 4> states{ButtonState::normal, ButtonState::disabled, ButtonState::pressed,
                                            ButtonState::selected};

// The player's window behind Corvina's: a backdrop, and its small view where the opening is.
void player_behind(cairo_t* cr)
{
    set_colour(cr, Rgb::from_hex(0x121417));
    cairo_paint(cr);
    // The opening in screen coordinates: x 148 + 341 = 489, y 72 + 9 = 81, 237 wide and 195 high.
    const double ox = layout::list_x + layout::opening_left;
    const double oy = layout::list_y + layout::opening_top;
    const double ow = layout::opening_right - layout::opening_left;
    const double oh = layout::opening_bottom - layout::opening_top;
    set_linear_gradient(cr, 0, oy, 0, oy + oh, {{0.0, Rgb::from_hex(0x30343A)}, {1.0, Rgb::from_hex(0x121417)}});
    cairo_rectangle(cr, ox, oy, ow, oh);
    cairo_fill(cr);
    use_font(cr, 14, FontWeight::regular);
    set_colour(cr, Rgb::from_hex(0x8A9099));
    show_text_centred(cr, "(player view)", ox + ow / 2, oy + oh / 2 + 5);
}

// All rectangles join one path, so the clip is their union; an empty region leaves nothing of
// Corvina's window visible.
void clip_to(cairo_t* cr, const WindowRegion& region)
{
    for (const RegionRect& r : region.rects) {
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    cairo_clip(cr);
}

void browsing(cairo_t* cr, const LoadedSkin& skin, const WindowRegion& region)
{
    player_behind(cr);
    // The player is painted before the clip so it shows wherever the region leaves holes; the save
    // lets the final restore lift the window shape.
    cairo_save(cr);
    clip_to(cr, region);
    blit(cr, skin, "halvane", 501, 0, 0);
    blit(cr, skin, "halvane", 502, 0, 0);
    status_text(cr, "Vol.12");
    const std::array<int, 4> buttons{515, 506, 507, 513};  // video, audio selected, photo, settings pressed
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Tile i sits at y 95 + 80 i, so the four tiles touch.
        blit(cr, skin, "halvane", buttons[i], layout::media_button_x,
             layout::media_button_top + layout::media_button_height * static_cast<double>(i), true);
    }

    // The file list background 159 goes at the list's origin before the rows are drawn over it.
    blit(cr, skin, "corvina", 159, layout::list_x, layout::list_y);

    constexpr std::array<SampleRow, 7> rows{{
        {0, 178, ".."},
        {0, 164, "Road Trip 2024"},
        {0, 164, "Podcasts"},
        {3, 160, "01 Morning Drive.mp3"},
        {2, 160, "02 Coastline (Extended Version).mp3"},
        {0, 160, "03 Night Lights.mp3"},
        {1, 160, "04 Unreadable.mp3"},
    }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SampleRow& row = rows[i];
        const double rx = layout::list_x + layout::rows_left;
        // Row i starts 12 units inside the list and 48 units below the row before it.
        const double ry = layout::list_y + layout::rows_top + layout::row_height * static_cast<double>(i);
        // Row bars are 147-150, in the same state order as the icons.
        blit(cr, skin, "corvina", 147 + row.state_index, rx, ry);
        blit(cr, skin, "corvina", row.icon_first_id + row.state_index, rx + layout::icon_x, ry + layout::row_band_top);
        cairo_save(cr);
        // Names are clipped to 290 units from 34 units in, so a long name like the fifth row's is
        // cut off instead of running past the row.
        cairo_rectangle(cr, rx + 34, ry + layout::row_band_top, 290, layout::row_band_bottom - layout::row_band_top);
        cairo_clip(cr);
        const CellFont font = use_cell_font(cr, ui_font_height, FontWeight::regular);
        set_colour(cr, row_text_colour(states[static_cast<std::size_t>(row.state_index)]));
        show_text_at(cr, row.name, rx + 34,
                     centred_baseline(font, static_cast<int>(ry) + layout::row_band_top,
                                      static_cast<int>(ry) + layout::row_band_bottom));
        cairo_restore(cr);
    }
    blit(cr, skin, "corvina", 157, layout::list_x + layout::page_button_x, layout::list_y + layout::page_up_y, true);
    blit(cr, skin, "corvina", 151, layout::list_x + layout::page_button_x, layout::list_y + layout::page_down_y, true);
    // Removes the window-shape clip set at the start.
    cairo_restore(cr);
}

void idle(cairo_t* cr, const LoadedSkin& skin)
{
    blit(cr, skin, "halvane", 501, 0, 0);
    blit(cr, skin, "halvane", 502, 0, 0);
    status_text(cr, "No USB Device");
    const std::array<int, 4> buttons{516, 504, 508, 511};  // settings stays available without a disk
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        blit(cr, skin, "halvane", buttons[i], layout::media_button_x,
             layout::media_button_top + layout::media_button_height * static_cast<double>(i), true);
    }
}

void restart_notice(cairo_t* cr, const LoadedSkin& skin)
{
    // The notice is centred in the list area: x = 148 + (586 - 570) / 2 = 156, y = 72 + (378 -
    // 283) / 2 = 119.5.
    idle(cr, skin);
    const double nx = layout::list_x + (layout::list_width - layout::notice_width) / 2.0;
    const double ny = layout::list_y + (layout::list_height - layout::notice_height) / 2.0;
    blit(cr, skin, "corvina", 183, nx, ny);
}
}  // namespace

void draw_screen_preview(cairo_t* cr, const LoadedSkin& skin, const WindowRegion& region, PreviewScene scene, double x,
                         double y)
{
    // The save confines the translation and the screen clip, so no scene draws outside the 800 x
    // 480 rectangle.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rectangle(cr, 0, 0, layout::screen_width, layout::screen_height);
    cairo_clip(cr);
    // Black goes down first, so anything a scene leaves uncovered, or any missing bitmap, shows as
    // black.
    set_colour(cr, Rgb{});
    cairo_paint(cr);
    switch (scene) {
    case PreviewScene::browsing:
        browsing(cr, skin, region);
        break;
    case PreviewScene::idle:
        idle(cr, skin);
        break;
    case PreviewScene::restart_notice:
        restart_notice(cr, skin);
        break;
    }
    cairo_restore(cr);
}

}  // namespace skin
