// The contact sheet's browsing screen as a review sees it: through Corvina's window shape
// (resource 177), so the player behind shows at the opening and its slots, and with the names in
// the programs' 24-unit font.

#include "canvas.h"
#include "loaded_skin.h"
#include "screen_preview.h"
#include "skin_layout.h"
#include "window_region.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace skin {
namespace {

// Drops cairo's and fontconfig's caches once every test has run, as skingen does at its exit, so
// that the sanitizer build reports only leaks of our own.
class LibraryCaches : public ::testing::Environment {
public:
    void TearDown() override {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
const ::testing::Environment* const library_caches =
    ::testing::AddGlobalTestEnvironment(new LibraryCaches);

class BrowsingPreview : public ::testing::Test {
protected:
    void SetUp() override {
        skin_ = load_skin(SKIN_OUTPUT_DIR);
        ASSERT_EQ(skin_.error, "");
        ASSERT_EQ(read_window_region(CORVINA_WINDOW_SHAPE, region_), "");
        Canvas canvas(layout::screen_width, layout::screen_height);
        draw_screen_preview(canvas.cr(), skin_, region_, PreviewScene::browsing, 0, 0);
        pixels_ = canvas.argb();
    }

    Rgb at(int x, int y) const {
        const std::uint32_t p = pixels_[static_cast<std::size_t>(y) * layout::screen_width +
                                        static_cast<std::size_t>(x)];
        return Rgb{static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                   static_cast<std::uint8_t>(p)};
    }

    LoadedSkin skin_;
    WindowRegion region_;
    std::vector<std::uint32_t> pixels_;
};

// The backdrop of the player's window behind Corvina's.
constexpr Rgb player_backdrop = Rgb::from_hex(0x121417);

TEST_F(BrowsingPreview, ThePlayerShowsThroughTheOpeningAndItsSlotsOnly) {
    // The second slot, x 442-486 at y 132-135, cuts into the right end of the second row.
    EXPECT_EQ(at(460, 133), player_backdrop) << "a slot at a row's right end";
    EXPECT_NE(at(440, 133), player_backdrop) << "the row beside the slot";
    EXPECT_NE(at(460, 136), player_backdrop) << "the row below the slot";
    EXPECT_NE(at(600, 150), at(600, 300))
        << "the opening shows the player, the window below it not";
}

// The name of the second row ("Road Trip 2024", in the light name colour on the normal row)
// measures about 155 x 20 pixels in the 24-pixel cell, from the tops of its capitals to the bottom
// of its p; the 18-pixel text the sheet used before measured 135 x 18.
TEST_F(BrowsingPreview, RowNamesUseTheTwentyFourUnitFont) {
    const int row_top = layout::list_y + layout::rows_top + layout::row_height;
    const int name_left = layout::list_x + layout::rows_left + 34;
    int top = layout::screen_height, bottom = -1, left = layout::screen_width, right = -1;
    for (int y = row_top; y < row_top + layout::row_height; ++y) {
        for (int x = name_left; x < name_left + 290; ++x) {
            const Rgb c = at(x, y);
            if (c.r > 200 && c.g > 200 &&
                c.b > 190) { // the name's colour, 0xFFEDDE, nearly fully covered
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(bottom, 0) << "no name drawn";
    EXPECT_GE(right - left + 1, 145);
    EXPECT_LE(right - left + 1, 165);
    EXPECT_GE(bottom - top + 1, 19);
}

} // namespace
} // namespace skin
