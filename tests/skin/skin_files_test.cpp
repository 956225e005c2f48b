// Checks the bitmaps the build drew against what the programs rely on when they draw them.

#include "generated_skin.h"
#include "ico_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>

namespace skin::test {
namespace {

// The four state colours of rows and row icons, compared exactly against the pixels.
constexpr Rgb normal_blue = Rgb::from_hex(0x4E86CA);
constexpr Rgb disabled_grey = Rgb::from_hex(0x7C7C7C);
constexpr Rgb pressed_yellow = Rgb::from_hex(0xF3CB12);
constexpr Rgb selected_orange = Rgb::from_hex(0xF39626);
// Normal, Disabled, Pressed, Selected: the order of every family's ids.
constexpr std::array<Rgb, 4> state_colours{normal_blue, disabled_grey, pressed_yellow,
                                           selected_orange};

// Little-endian field read on the raw file bytes, as in the codec tests.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::string name_of(const ExpectedBitmap& e) {
    return e.library + "/" + std::to_string(e.id);
}

struct MeanColour {
    double r = 0, g = 0, b = 0;
};

// Averages the channels of the pixels not equal to key magenta, i.e. of the drawn shape; an image
// that is all key gives 0, 0, 0.
MeanColour mean_of_shape(const IndexedImage& image) {
    MeanColour mean;
    double count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = image.colour_at(x, y);
            if (c == key_magenta) {
                continue;
            }
            mean.r += c.r;
            mean.g += c.g;
            mean.b += c.b;
            ++count;
        }
    }
    if (count > 0) {
        mean.r /= count;
        mean.g /= count;
        mean.b /= count;
    }
    return mean;
}

// The expected set is the program icon plus one .bmp per expected bitmap. Comparing whole sets
// catches both missing and extra files in either folder.
TEST(SkinFiles, TheFoldersHoldEveryFileAndNothingElse) {
    std::set<std::string> expected{"corvina/101.ico"};
    for (const ExpectedBitmap& e : expected_bitmaps()) {
        expected.insert(name_of(e) + ".bmp");
    }
    std::set<std::string> found;
    for (const char* library : {"corvina", "halvane"}) {
        const std::filesystem::path folder = std::filesystem::path(SKIN_OUTPUT_DIR) / library;
        // A missing folder stops the test, since listing it would throw.
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            found.insert(std::string(library) + "/" + entry.path().filename().string());
        }
    }
    EXPECT_EQ(found, expected);
}

// Reads the raw headers rather than the decoder's view, so fields the decoder may ignore are
// checked too.
TEST(SkinFiles, EveryBitmapIsAnUncompressedEightBitBmpOfItsSize) {
    for (const ExpectedBitmap& e : expected_bitmaps()) {
        SCOPED_TRACE(name_of(e));
        const auto bytes = generated_bytes(e.library, e.id);
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(u32_at(bytes, 2), bytes.size());
        EXPECT_EQ(u32_at(bytes, 14), 40u);
        EXPECT_EQ(u32_at(bytes, 18), static_cast<std::uint32_t>(e.width));
        // A positive height means bottom-up rows, as the writer lays them out.
        EXPECT_EQ(u32_at(bytes, 22), static_cast<std::uint32_t>(e.height));
        EXPECT_EQ(bytes[28], 8);
        EXPECT_EQ(u32_at(bytes, 30), 0u);
        // Rows are padded to four bytes: width 329 gives 332, 50 gives 52, and 24 stays 24.
        const std::uint32_t stride = (static_cast<std::uint32_t>(e.width) + 3) & ~3u;
        // Every bitmap carries a full 256-entry palette of 4 bytes, so the pixels always start at
        // 1078.
        EXPECT_EQ(u32_at(bytes, 10), 14u + 40u + 1024u);
        EXPECT_EQ(bytes.size(), 14u + 40u + 1024u + stride * static_cast<std::uint32_t>(e.height));

        // The decoded size must agree with the header.
        const IndexedImage image = generated_bitmap(e.library, e.id);
        EXPECT_EQ(image.width, e.width);
        EXPECT_EQ(image.height, e.height);
    }
}

// TransparentImage skips exact magenta: it must fill the corners of the rounded shapes, reach every
// key pixel from the edge (no holes inside the shape) and appear nowhere in opaque pictures.
TEST(SkinFiles, MagentaKeysExactlyTheOutsideOfRoundedShapes) {
    for (const ExpectedBitmap& e : expected_bitmaps()) {
        SCOPED_TRACE(name_of(e));
        // A width mismatch means the file failed to load, and the scan below would then check
        // nothing.
        const IndexedImage image = generated_bitmap(e.library, e.id);
        ASSERT_EQ(image.width, e.width);
        int keyed = 0;
        for (int y = 0; y < image.height; ++y) {
            // Along each row the shape is one run; magenta may only lie before and after it.
            int first = -1;
            int last = -1;
            for (int x = 0; x < image.width; ++x) {
                if (image.colour_at(x, y) == key_magenta) {
                    ++keyed;
                    continue;
                }
                // Tracks the first and last non-key pixel of the row. A row that is all key leaves
                // first at -1 and skips the check below.
                first = first < 0 ? x : first;
                last = x;
            }
            // Any key pixel between the two ends is a hole inside the shape.
            for (int x = first; first >= 0 && x <= last; ++x) {
                ASSERT_NE(image.colour_at(x, y), key_magenta) << "hole at " << x << "," << y;
            }
        }
        // Opaque pictures must carry no key at all.
        if (e.shape == Shape::opaque) {
            EXPECT_EQ(keyed, 0);
            continue;
        }
        // The four corners and the points 2 pixels in from the top-left and bottom-right corners
        // must be key, so the rounding reaches at least that far.
        for (auto [x, y] : {std::pair{0, 0},
                            {e.width - 1, 0},
                            {0, e.height - 1},
                            {e.width - 1, e.height - 1},
                            {2, 2},
                            {e.width - 3, e.height - 3}}) {
            EXPECT_EQ(image.colour_at(x, y), key_magenta) << "corner " << x << "," << y;
        }
        // The middle and the midpoints 2 pixels inside the top and left edges must belong to the
        // shape.
        for (auto [x, y] :
             {std::pair{e.width / 2, e.height / 2}, {e.width / 2, 2}, {2, e.height / 2}}) {
            EXPECT_NE(image.colour_at(x, y), key_magenta) << "inside " << x << "," << y;
        }
        // For a 50 x 88 page button the key must stay under 550 pixels.
        EXPECT_LT(keyed, e.width * e.height / 8) << "the shape should fill its tile";
    }
}

// An edge blended towards the key shows as a pink fringe on screen.
TEST(SkinFiles, NoPixelLeansTowardsMagenta) {
    for (const ExpectedBitmap& e : expected_bitmaps()) {
        SCOPED_TRACE(name_of(e));
        const IndexedImage image = generated_bitmap(e.library, e.id);
        ASSERT_EQ(image.width, e.width);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const Rgb c = image.colour_at(x, y);
                if (c == key_magenta) {
                    continue;
                }
                // Fails when both red and blue exceed green by more than 40: 200, 100, 180 gives
                // 80. The uint8 channels promote to int, so the difference may go negative.
                ASSERT_LE(std::min(c.r, c.b) - c.g, 40)
                    << "pinkish " << int(c.r) << "," << int(c.g) << "," << int(c.b) << " at " << x
                    << "," << y;
            }
        }
    }
}

TEST(SkinFiles, RowIconsLieOnTheExactColourOfTheirState) {
    // Five families of four consecutive ids, each in the order of state_colours; 176 and 177 lie
    // outside them.
    for (int first : {160, 164, 168, 172, 178}) {
        for (std::size_t state = 0; state < state_colours.size(); ++state) {
            const int id = first + static_cast<int>(state);
            SCOPED_TRACE("corvina/" + std::to_string(id));
            const IndexedImage icon = generated_bitmap("corvina", id);
            ASSERT_EQ(icon.width, 24);
            ASSERT_EQ(icon.height, 28);
            int glyph = 0;
            for (int y = 0; y < icon.height; ++y) {
                for (int x = 0; x < icon.width; ++x) {
                    // The one-pixel border must be exactly the state colour, and interior pixels
                    // that differ are counted as the glyph.
                    const bool edge =
                        x == 0 || y == 0 || x == icon.width - 1 || y == icon.height - 1;
                    if (edge) {
                        EXPECT_EQ(icon.colour_at(x, y), state_colours[state]) << x << "," << y;
                    } else if (icon.colour_at(x, y) != state_colours[state]) {
                        ++glyph;
                    }
                }
            }
            EXPECT_GT(glyph, 40) << "the glyph is missing";
        }
    }
}

// The list draws an icon at (5, 10) and the name at (34, 10)-(324, 38) over each row.
TEST(SkinFiles, RowBarsArePlainBehindTheIconAndTheName) {
    // Ids 147 to 150 are the row bars, in state order.
    for (std::size_t state = 0; state < state_colours.size(); ++state) {
        const int id = 147 + static_cast<int>(state);
        SCOPED_TRACE("corvina/" + std::to_string(id));
        const IndexedImage row = generated_bitmap("corvina", id);
        ASSERT_EQ(row.width, 329);
        // Covers y 10 to 37 and x 1 to 324, the area under the icon and the name, leaving the
        // outer columns and the bands above and below free for the edges.
        for (int y = 10; y < 38; ++y) {
            for (int x = 1; x <= 324; ++x) {
                ASSERT_EQ(row.colour_at(x, y), state_colours[state]) << x << "," << y;
            }
        }
        // A gradient towards the top and bottom edges, not one flat slab.
        EXPECT_NE(row.colour_at(160, 3), state_colours[state]);
        // y 44 lies in the lower band below the name area, as y 3 does in the upper band.
        EXPECT_NE(row.colour_at(160, 44), state_colours[state]);
    }
}

// Rows are drawn opaque on the list panel of 159, so their corners carry the panel's colour there.
TEST(SkinFiles, RowCornersMatchTheListPanelUnderEveryRow) {
    const IndexedImage panel = generated_bitmap("corvina", 159);
    ASSERT_EQ(panel.width, 586);
    // Rows stack from y 12 down the panel while a whole row fits above 366. With 48-pixel rows
    // that makes seven rows, at 12, 60, ..., 300.
    constexpr int rows_left = 12;
    constexpr int rows_top = 12;
    constexpr int rows_bottom = 366;
    for (int id = 147; id <= 150; ++id) {
        SCOPED_TRACE("corvina/" + std::to_string(id));
        const IndexedImage row = generated_bitmap("corvina", id);
        ASSERT_EQ(row.width, 329);
        for (int top = rows_top; top + row.height <= rows_bottom; top += row.height) {
            for (auto [x, y] : {std::pair{0, 0},
                                {row.width - 1, 0},
                                {0, row.height - 1},
                                {row.width - 1, row.height - 1}}) {
                // Each row corner must equal the panel pixel it covers, offset by the rows' left
                // edge.
                EXPECT_EQ(row.colour_at(x, y), panel.colour_at(rows_left + x, top + y))
                    << "row at " << top << ", corner " << x << "," << y;
            }
        }
    }
}

// The ids of each family are irregular; a swapped pair shows the wrong state on screen. The arrow
// at the middle is white on blue and on grey, black on yellow.
TEST(SkinFiles, PageButtonIdsCarryTheirStates) {
    enum class Look { blue, yellow, grey };
    struct Case {
        int id;
        Look look;
        Rgb arrow;
    };
    constexpr Rgb white{255, 255, 255};
    constexpr Rgb black{0, 0, 0};
    const std::array<Case, 6> cases{{{151, Look::blue, white},
                                     {152, Look::grey, white},
                                     {153, Look::yellow, black},
                                     {155, Look::blue, white},
                                     {156, Look::yellow, black},
                                     {157, Look::grey, white}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("corvina/" + std::to_string(c.id));
        const IndexedImage image = generated_bitmap("corvina", c.id);
        // The arrow sits at the exact centre.
        EXPECT_EQ(image.colour_at(image.width / 2, image.height / 2), c.arrow);
        const MeanColour m = mean_of_shape(image);
        switch (c.look) {
        case Look::blue:
            // Blue needs mean blue over 40 above red, yellow needs red and green both over 100
            // above blue, and grey needs a channel spread under 12.
            EXPECT_GT(m.b, m.r + 40);
            break;
        case Look::yellow:
            EXPECT_GT(std::min(m.r, m.g), m.b + 100);
            break;
        case Look::grey:
            EXPECT_LT(std::max({m.r, m.g, m.b}) - std::min({m.r, m.g, m.b}), 12);
            break;
        }
    }
}

TEST(SkinFiles, MediaButtonIdsCarryTheirStates) {
    // Four families of four ids, in the order Normal, Disabled, Pressed, Selected. Only relations
    // between their shape means are checked.
    for (int first : {503, 507, 511, 515}) {
        SCOPED_TRACE("halvane/" + std::to_string(first));
        const MeanColour normal = mean_of_shape(generated_bitmap("halvane", first));
        const MeanColour disabled = mean_of_shape(generated_bitmap("halvane", first + 1));
        const MeanColour pressed = mean_of_shape(generated_bitmap("halvane", first + 2));
        const MeanColour selected = mean_of_shape(generated_bitmap("halvane", first + 3));
        // The sum of the mean channels stands for brightness.
        auto brightness = [](const MeanColour& m) { return m.r + m.g + m.b; };
        EXPECT_GT(selected.r, selected.b + 100) << "Selected carries the orange accent";
        EXPECT_LT(std::max({disabled.r, disabled.g, disabled.b}) -
                      std::min({disabled.r, disabled.g, disabled.b}),
                  16)
            << "Disabled is greyed";
        EXPECT_LT(brightness(disabled), brightness(normal)) << "Disabled is dimmer than Normal";
        EXPECT_LT(brightness(pressed), brightness(normal)) << "Pressed is pushed into the dark";
    }
}

TEST(SkinFiles, RestartNoticeHasItsFrameAndThreeLinesOfWhiteText) {
    const IndexedImage notice = generated_bitmap("corvina", 183);
    ASSERT_EQ(notice.width, 570);
    // The frame must be this exact colour along all four edges.
    constexpr Rgb frame{252, 164, 0};
    for (int x = 0; x < notice.width; ++x) {
        EXPECT_EQ(notice.colour_at(x, 0), frame);
        EXPECT_EQ(notice.colour_at(x, notice.height - 1), frame);
    }
    for (int y = 0; y < notice.height; ++y) {
        EXPECT_EQ(notice.colour_at(0, y), frame);
        EXPECT_EQ(notice.colour_at(notice.width - 1, y), frame);
    }
    // Bands of rows that hold white text are the lines; each band's extent must be centred.
    struct Band {
        int left;
        int right;
    };
    std::vector<Band> lines;
    // A band begins at a row holding white after a row without, and each following white row
    // widens it; in_line carries whether the previous row held white.
    bool in_line = false;
    for (int y = 0; y < notice.height; ++y) {
        int left = notice.width;
        int right = -1;
        for (int x = 0; x < notice.width; ++x) {
            if (notice.colour_at(x, y) == Rgb{255, 255, 255}) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        const bool white = right >= 0;
        if (white && !in_line) {
            lines.push_back({left, right});
        } else if (white) {
            lines.back().left = std::min(lines.back().left, left);
            lines.back().right = std::max(lines.back().right, right);
        }
        in_line = white;
    }
    ASSERT_EQ(lines.size(), 3u);
    for (const Band& line : lines) {
        // Each band's midpoint must lie within 3 pixels of 285, the notice's centre, and each band
        // must span more than 150 pixels.
        EXPECT_NEAR((line.left + line.right) / 2.0, notice.width / 2.0, 3.0);
        EXPECT_GT(line.right - line.left, 150);
    }
}

// The status bar's lower edge must meet the main background that stays visible below it.
TEST(SkinFiles, StatusBarMeetsTheMainBackgroundSeamlessly) {
    const IndexedImage background = generated_bitmap("halvane", 501);
    const IndexedImage bar = generated_bitmap("halvane", 502);
    ASSERT_EQ(background.width, 800);
    ASSERT_EQ(bar.width, 800);
    // Compares the bar's last row with the same row of the background, every seventh column,
    // allowing the channel differences to sum to 12.
    const int y = bar.height - 1;
    for (int x = 0; x < bar.width; x += 7) {
        const Rgb a = bar.colour_at(x, y);
        const Rgb b = background.colour_at(x, y);
        EXPECT_LE(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 12) << "x " << x;
    }
}

TEST(SkinFiles, ProgramIconHoldsSixteenAndThirtyTwoPixelImages) {
    const auto bytes = generated_bytes("corvina", 101, ".ico");
    const auto icon = decode_ico(bytes);
    ASSERT_TRUE(icon.ok()) << icon.error;
    ASSERT_EQ(icon.entries.size(), 2u);
    std::set<int> sizes;
    for (const IcoImageEntry& entry : icon.entries) {
        const int side = entry.image.size;
        sizes.insert(side);
        // Each size needs an opaque centre and a fully transparent rounded corner, with the
        // reader's transparent flags agreeing at both points.
        EXPECT_GT(entry.image.alpha_at(side / 2, side / 2), 200) << side;
        EXPECT_EQ(entry.image.alpha_at(0, 0), 0) << "rounded corner at " << side;
        EXPECT_TRUE(entry.transparent[0]) << side;
        // Index side/2*side + side/2 is the centre pixel: 136 for 16 and 528 for 32.
        EXPECT_FALSE(entry.transparent[static_cast<std::size_t>(side / 2 * side + side / 2)])
            << side;
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32}));
}

} // namespace
} // namespace skin::test
