/*
 * Renders the skin read back from the output folder into one PNG contact sheet. lay_out first
 * fixes every picture's position and the sheet's total height: the corvina pictures, a band for
 * the icon at three times size, the halvane pictures, then two rows of screen previews. The canvas
 * is made at that height and painted in order: checkerboard, heading bands, pictures with their
 * labels, icon strip, previews. Placed entries point into skin.bitmaps, so the LoadedSkin must
 * outlive the layout. Each failure comes back as text, and an empty string means the PNG was
 * written.
 */
#include "contact_sheet.h"

#include "canvas.h"
#include "loaded_skin.h"
#include "paint.h"
#include "picture_surface.h"
#include "screen_preview.h"
#include "skin_layout.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace skin {

namespace {
constexpr int sheet_width = 1680;
constexpr int margin = 24;
constexpr int gap_x = 22;
constexpr int gap_y = 18;
constexpr int label_height = 20;
constexpr int heading_height = 44;
constexpr int checker = 8;
// Pictures of the same size line up; no more than this many share a line, so that the
// button and icon families form a grid of kinds by states.
constexpr int most_per_line = 8;

// Small pictures are enlarged so they stay readable: a width up to 32 gives 3, 33 to 100 gives 2,
// anything wider stays at 1, so a 16-pixel picture is drawn 48 wide.
int scale_for(int width)
{
    if (width <= 32) {
        return 3;
    }
    return width <= 100 ? 2 : 1;
}

// x and y are the top left of the scaled picture; its label goes directly below, at y plus height
// times scale.
struct Placed {
    const LoadedBitmap* bitmap = nullptr;
    int x = 0;
    int y = 0;
    int scale = 1;
};

struct Heading {
    std::string text;
    int y = 0;
};

// icon_y is the top of the band reserved for the icon strip, and height is the height of the whole
// canvas.
struct SheetLayout {
    std::vector<Placed> pictures;
    std::vector<Heading> headings;
    int icon_y = 0;
    int preview_y = 0;
    int height = 0;
};

// Flows one library's pictures into lines: a new line whenever the size changes, unless
// both pictures are large ones that fit side by side.
int flow(const LoadedSkin& skin, std::string_view library, int top, std::vector<Placed>& out)
{
    int x = margin;
    int y = top;
    int line_height = 0;
    int in_line = 0;
    const LoadedBitmap* previous = nullptr;
    // Pictures keep the order of skin.bitmaps, which load_skin sorts by id within each library, so
    // ids read left to right.
    for (const LoadedBitmap& bitmap : skin.bitmaps) {
        if (bitmap.library != library) {
            continue;
        }
        const int scale = scale_for(bitmap.image.width);
        const int w = bitmap.image.width * scale;
        // The line height includes the label strip painted under each picture.
        const int h = bitmap.image.height * scale + label_height;
        const bool same_size = previous != nullptr && previous->image.width == bitmap.image.width &&
                               previous->image.height == bitmap.image.height;
        const bool both_large = previous != nullptr && previous->image.width > 300 && bitmap.image.width > 300;
        const bool fits = x + w <= sheet_width - margin;
        // The first picture never breaks. Otherwise a new line starts when the picture would pass
        // the right margin, when the size changes (unless both are wider than 300), or when eight
        // of one size are already on the line; nine 16x16 pictures give eight on one line and one
        // on the next.
        if (previous != nullptr && (!fits || (!same_size && !both_large) || (same_size && in_line >= most_per_line))) {
            x = margin;
            y += line_height + gap_y;
            line_height = 0;
            in_line = 0;
        }
        out.push_back({&bitmap, x, y, scale});
        x += w + gap_x;
        line_height = std::max(line_height, h);
        ++in_line;
        previous = &bitmap;
    }
    // With no pictures in the library, line_height stays 0, so this returns top plus gap_y.
    return y + line_height + gap_y;
}

SheetLayout lay_out(const LoadedSkin& skin)
{
    SheetLayout layout;
    int y = margin;
    layout.headings.push_back({"Corvina  (corvina/)", y});
    y = flow(skin, "corvina", y + heading_height, layout.pictures);
    layout.icon_y = y;
    // The icon band is 96 high, a 32-pixel image at the 3x scale paint_icon uses, plus its label
    // and a gap.
    y += 32 * 3 + label_height + gap_y;
    layout.headings.push_back({"Halvane  (halvane/)", y});
    y = flow(skin, "halvane", y + heading_height, layout.pictures);
    layout.headings.push_back({"Assembled screens: keyed pictures colour-keyed, window shape 177, "
                               "sample text in the 24-unit font",
                               y});
    layout.preview_y = y + heading_height;
    // Room for two rows of previews, since the three previews are laid out two to a row.
    layout.height = layout.preview_y + 2 * (layout::screen_height + label_height + gap_y) + margin;
    return layout;
}

// A 16x16 tile with its two light squares on the diagonal, repeated over the whole canvas with
// nearest filtering so the squares keep sharp edges; it is painted first, so it lies behind
// everything.
void paint_checkerboard(cairo_t* cr)
{
    Canvas tile(2 * checker, 2 * checker);
    set_colour(tile.cr(), Rgb::from_hex(0x9E9E9E));
    cairo_paint(tile.cr());
    set_colour(tile.cr(), Rgb::from_hex(0xB9B9B9));
    cairo_rectangle(tile.cr(), 0, 0, checker, checker);
    cairo_rectangle(tile.cr(), checker, checker, checker, checker);
    cairo_fill(tile.cr());
    cairo_set_source_surface(cr, tile.surface(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
}

void paint_heading(cairo_t* cr, const Heading& heading)
{
    set_colour(cr, Rgb::from_hex(0x20252C));
    // The band is 34 high, leaving 10 pixels of checkerboard before the content starting at y plus
    // heading_height.
    cairo_rectangle(cr, 0, heading.y, sheet_width, heading_height - 10);
    cairo_fill(cr);
    use_font(cr, 18, FontWeight::bold);
    set_colour(cr, Rgb{255, 255, 255});
    show_text_at(cr, heading.text, margin, heading.y + 23);
}

void paint_label(cairo_t* cr, std::string_view text, double x, double y)
{
    use_font(cr, 12, FontWeight::bold);
    const double w = text_advance(cr, text);
    set_colour(cr, Rgb{255, 255, 255}, 0.85);
    // The backing is as wide as the measured text plus 4 pixels each side, and 16 high, starting 2
    // below y.
    cairo_rectangle(cr, x, y + 2, w + 8, label_height - 4);
    cairo_fill(cr);
    set_colour(cr, Rgb{});
    show_text_at(cr, text, x + 4, y + 14);
}

void paint_picture(cairo_t* cr, const Placed& placed)
{
    const IndexedImage& image = placed.bitmap->image;
    const SurfacePtr surface = surface_of(image);
    // save and restore confine the translate and scale to the picture, so the label is drawn at
    // unscaled coordinates.
    cairo_save(cr);
    cairo_translate(cr, placed.x, placed.y);
    cairo_scale(cr, placed.scale, placed.scale);
    cairo_set_source_surface(cr, surface.get(), 0, 0);
    // Nearest filtering turns enlarged pixels into crisp blocks instead of blurring them.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);

    std::string label = std::to_string(placed.bitmap->id);
    if (placed.scale > 1) {
        label += "  x" + std::to_string(placed.scale);
    }
    paint_label(cr, label, placed.x, placed.y + image.height * placed.scale);
}

void paint_icon(cairo_t* cr, const LoadedSkin& skin, int y)
{
    int x = margin;
    for (const IcoImageEntry& entry : skin.icon) {
        const SurfacePtr surface = surface_of(entry.image);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 3, 3);
        cairo_set_source_surface(cr, surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
        // Each entry advances by its scaled size plus the gap, so a 16-pixel entry followed by a
        // 32-pixel one puts the second at 24 + 48 + 22 = 94.
        x += entry.image.size * 3 + gap_x;
    }
    // The label sits 96 below y, under a 32-pixel image at 3x, whatever sizes the entries have.
    paint_label(cr, "101.ico  16 and 32  x3", margin, y + 32 * 3);
}
}  // namespace

std::string render_contact_sheet(const std::string& png_path, const std::string& output_dir,
                                 const std::string& region_path)
{
    // The skin is loaded before the region is read, so a skin error is the one reported when both
    // fail.
    const LoadedSkin skin = load_skin(output_dir);
    if (!skin.error.empty()) {
        return skin.error;
    }
    WindowRegion region;
    if (std::string error = read_window_region(region_path, region); !error.empty()) {
        return error;
    }
    // Checked after loading succeeds, since a readable but empty folder pair still yields no
    // error.
    if (skin.bitmaps.empty()) {
        return "no bitmaps in " + output_dir;
    }
    const SheetLayout layout = lay_out(skin);
    // The canvas height comes from the layout, so lay_out must reserve room for everything painted
    // below.
    Canvas canvas(sheet_width, layout.height);
    cairo_t* cr = canvas.cr();
    paint_checkerboard(cr);
    for (const Heading& heading : layout.headings) {
        paint_heading(cr, heading);
    }
    for (const Placed& placed : layout.pictures) {
        paint_picture(cr, placed);
    }
    paint_icon(cr, skin, layout.icon_y);

    struct Preview {
        PreviewScene scene;
        std::string_view caption;
    };
    constexpr std::array<Preview, 3> previews{{{PreviewScene::browsing, "browsing a folder of audio files"},
                                               {PreviewScene::idle, "no USB device, list hidden"},
                                               {PreviewScene::restart_notice, "restart notice"}}};
    for (std::size_t i = 0; i < previews.size(); ++i) {
        // Index modulo 2 picks the column and index divided by 2 the row: 0 and 1 share the first
        // row, 2 starts the second at the left.
        const int x = margin + static_cast<int>(i % 2) * (layout::screen_width + gap_x);
        const int y = layout.preview_y + static_cast<int>(i / 2) * (layout::screen_height + label_height + gap_y);
        draw_screen_preview(cr, skin, region, previews[i].scene, x, y);
        paint_label(cr, previews[i].caption, x, y + layout::screen_height);
    }

    // The file is written only after every part is painted.
    if (cairo_surface_write_to_png(canvas.surface(), png_path.c_str()) != CAIRO_STATUS_SUCCESS) {
        return "cannot write " + png_path;
    }
    return {};
}

}  // namespace skin
