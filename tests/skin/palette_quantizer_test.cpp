/*
 * Tests quantize on a 96 x 64 picture with far more than 256 colours and on a 200-colour one.
 * Exact colours and the key must be kept, and pixels near the key must not take it. A gradient
 * must be approximated closely, and a picture that already fits the palette must come back
 * unchanged.
 */
#include "palette_quantizer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>

namespace skin {
namespace {

constexpr Rgb plain = Rgb::from_hex(0x4E86CA);
// Each differs from key magenta by one to six units per channel, so a quantizer that matched the
// key loosely would key them.
constexpr std::array<Rgb, 3> nearly_key{Rgb{254, 0, 254}, Rgb{255, 1, 255}, Rgb{250, 6, 249}};

// A 96 x 64 picture with far more than 256 colours: a colour gradient, a plain field that sits
// inside the gradient's colour range, a block of key magenta and three pixels close to it.
RgbImage fixture() {
    RgbImage image(96, 64);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Red follows x and green follows y, each across 0 to 255; blue falls from 200 to 74
            // at x 95, y 63, so it never wraps.
            image.at(x, y) = {static_cast<std::uint8_t>(x * 255 / 95),
                              static_cast<std::uint8_t>(y * 255 / 63),
                              static_cast<std::uint8_t>(200 - x - y / 2)};
        }
    }
    for (int y = 10; y < 20; ++y) {
        for (int x = 40; x < 70; ++x) {
            image.at(x, y) = plain;
        }
    }
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            image.at(x, y) = key_magenta;
        }
    }
    for (std::size_t i = 0; i < nearly_key.size(); ++i) {
        image.at(80 + static_cast<int>(i), 50) = nearly_key[i];
    }
    return image;
}

TEST(PaletteQuantizer, KeepsExactColoursAndGivesTheKeyOnlyToKeyPixels) {
    const RgbImage image = fixture();
    const std::array<Rgb, 1> exact{plain};
    // Passes one exact colour, the key, and a third setting set to true.
    const IndexedImage out = quantize(image, {exact, key_magenta, true});
    ASSERT_LE(out.palette_size, 256);
    ASSERT_EQ(out.indices.size(), image.pixels.size());
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb in = image.at(x, y);
            const Rgb got = out.colour_at(x, y);
            // Only the key block and the plain field must come back exactly; every other pixel,
            // the three near-key ones included, must get a non-key colour.
            if (in == key_magenta || in == plain) {
                EXPECT_EQ(got, in) << x << "," << y;
            } else {
                EXPECT_NE(got, key_magenta) << x << "," << y;
            }
        }
    }
}

TEST(PaletteQuantizer, ApproximatesAGradientClosely) {
    const RgbImage image = fixture();
    // No exact colours and no key, so the whole palette may go to the picture.
    const IndexedImage out = quantize(image, {{}, std::nullopt, false});
    long total = 0;
    int worst = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb a = image.at(x, y);
            const Rgb b = out.colour_at(x, y);
            // The error is the sum of the channel differences; the mean must stay under 9 and the
            // worst pixel under 40.
            const int error = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            total += error;
            worst = std::max(worst, error);
        }
    }
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(image.pixels.size()), 9.0);
    EXPECT_LT(worst, 40);
}

TEST(PaletteQuantizer, IsLosslessWhenThePictureHasFewColours) {
    RgbImage image(20, 10);
    // Red is i, so all 200 pixels are distinct colours and none equals the key.
    for (int i = 0; i < 200; ++i) {
        image.pixels[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i),
                                                     static_cast<std::uint8_t>(255 - i),
                                                     static_cast<std::uint8_t>(i * 7)};
    }
    const IndexedImage out = quantize(image, {{}, key_magenta, true});
    std::set<std::uint32_t> used;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            EXPECT_EQ(out.colour_at(x, y), image.at(x, y));
            used.insert(out.colour_at(x, y).packed());
        }
    }
    // 200 distinct outputs also show that no two input colours shared a palette entry.
    EXPECT_EQ(used.size(), 200u);
}

} // namespace
} // namespace skin
