/*
 * Checks the ICO writer and reader on a 2 x 2 and a 16 x 16 32-bit image. The pixels must survive
 * a round trip, and the reader's transparent flags must be set exactly where alpha is 0. A cut
 * header, a cursor type, a missing last byte and a 24-bit image must all be refused.
 */
#include "ico_reader.h"
#include "ico_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace skin {
namespace {

// A 2x2 and a 16x16 image; alpha 0 marks the transparent pixels the AND mask must carry.
std::vector<IconImage> fixture() {
    // Four BGRA pixels of 4 bytes each. The second and fourth have alpha 0, while alpha 128 on the
    // third must not count as transparent.
    IconImage tiny{2, {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 128, 10, 11, 12, 0}};
    IconImage larger{16, std::vector<std::uint8_t>(16 * 16 * 4, 200)};
    // Clears the alpha of the pixel at x 9, y 5 in the otherwise uniform 16 x 16 image.
    larger.bgra[(5 * 16 + 9) * 4 + 3] = 0;
    return {tiny, larger};
}

TEST(IcoCodec, RoundTripsPixelsAndDerivesTheMaskFromAlpha) {
    const auto images = fixture();
    const auto bytes = encode_ico(images);
    // Directory: reserved 0, type 1 (icon), two entries of 32 bits per pixel.
    ASSERT_GE(bytes.size(), 6u + 2 * 16);
    // Byte 2 is the type and byte 4 the entry count; each 16-byte entry after the 6-byte header
    // holds bits per pixel at its byte 6.
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes[6 + 6], 32);
    EXPECT_EQ(bytes[6 + 16 + 6], 32);

    const auto decoded = decode_ico(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    ASSERT_EQ(decoded.entries.size(), 2u);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& entry = decoded.entries[i];
        EXPECT_EQ(entry.image.size, images[i].size);
        EXPECT_EQ(entry.image.bgra, images[i].bgra);
        for (int y = 0; y < images[i].size; ++y) {
            for (int x = 0; x < images[i].size; ++x) {
                EXPECT_EQ(entry.transparent[static_cast<std::size_t>(y * images[i].size + x)],
                          images[i].alpha_at(x, y) == 0)
                    << "image " << i << " at " << x << "," << y;
            }
        }
    }
}

TEST(IcoCodec, RefusesTruncatedOrForeignFiles) {
    const auto good = encode_ico(fixture());
    auto cursor = good;
    // Type 2 marks a cursor instead of an icon.
    cursor[2] = 2;
    auto cut = good;
    cut.resize(cut.size() - 1);
    auto wrong_depth = good;
    // The low 16 bits of the first entry's image offset; 14 bytes into that image's info header
    // lies its bit count.
    const std::size_t first_image = good[6 + 12] | (good[6 + 13] << 8);
    wrong_depth[first_image + 14] = 24;
    for (const auto& bytes :
         {std::vector<std::uint8_t>(good.begin(), good.begin() + 4), cursor, cut, wrong_depth}) {
        EXPECT_FALSE(decode_ico(bytes).ok());
    }
}

} // namespace
} // namespace skin
