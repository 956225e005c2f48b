/*
 * Tests flatten_over_matte on one premultiplied white pixel at a time, over the dark matte
 * 0x102030, with and without the magenta key, and checks that a fully covered magenta pixel is
 * moved off the key.
 */
#include "matte_flatten.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace skin {
namespace {

constexpr Rgb matte = Rgb::from_hex(0x102030);

std::uint32_t premultiplied(std::uint32_t alpha, Rgb c) {
    // Premultiplies with rounding to nearest: alpha 128 gives (255*128+127)/255 = 128 per channel.
    auto scale = [alpha](std::uint32_t v) { return (v * alpha + 127) / 255; };
    return (alpha << 24) | (scale(c.r) << 16) | (scale(c.g) << 8) | scale(c.b);
}

TEST(MatteFlatten, KeysOnlyPixelsCoveredLessThanHalfAndBlendsTheRestOverTheMatte) {
    struct Case {
        std::uint32_t alpha;
        std::optional<Rgb> key;
        Rgb expected;
    };
    const Rgb white{255, 255, 255};
    // Alpha 127 is keyed and 128 is blended, so keying stops at half coverage. White at 128 over
    // the matte gives 128 + 16*127/255 ≈ 136 red, and likewise 144 and 152.
    const std::vector<Case> cases{
        {0, key_magenta, key_magenta},
        {127, key_magenta, key_magenta},
        // Half covered white over the dark matte: a grey, with no trace of magenta.
        {128, key_magenta, Rgb{136, 144, 152}},
        {255, key_magenta, white},
        // Without a key the matte shows through wherever coverage is missing.
        {0, std::nullopt, matte},
        {64, std::nullopt, Rgb{76, 88, 100}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> pixel{premultiplied(c.alpha, white)};
        const RgbImage flat = flatten_over_matte(pixel, 1, 1, matte, c.key);
        EXPECT_EQ(flat.at(0, 0), c.expected) << "alpha " << c.alpha;
    }
}

TEST(MatteFlatten, ACoveredPixelNeverComesOutAsTheKey) {
    // A fully covered pixel whose colour is exactly the key must still come out as some other
    // colour.
    const std::vector<std::uint32_t> pixel{premultiplied(255, key_magenta)};
    const RgbImage flat = flatten_over_matte(pixel, 1, 1, matte, key_magenta);
    EXPECT_NE(flat.at(0, 0), key_magenta);
}

} // namespace
} // namespace skin
