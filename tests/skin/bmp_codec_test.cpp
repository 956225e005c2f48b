/*
 * Checks the 8-bit BMP writer byte by byte on a 3 x 2 image, reads the writer's output back, and
 * reads a top-down copy made by patching the height and swapping the rows. It also expects the
 * reader to refuse a dozen spoiled copies. u32_at and set_u32 read and patch little-endian 32-bit
 * header fields at byte offsets, so every test starts from the writer's output and changes only
 * the field it is about.
 */
#include "bmp_reader.h"
#include "bmp_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace skin {
namespace {

// Assembles a little-endian value. The top byte is widened to 32 bits before the shift by 24, so a
// byte of 0x80 or more cannot reach the sign bit of int.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Stores v low byte first, the inverse of u32_at.
void set_u32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// 3 x 2: odd width so every row carries one padding byte.
IndexedImage small_image() {
    IndexedImage image;
    image.width = 3;
    image.height = 2;
    image.palette_size = 3;
    image.palette[0] = {0x10, 0x20, 0x30};
    image.palette[1] = {0xFF, 0x00, 0xFF};
    image.palette[2] = {0xAA, 0xBB, 0xCC};
    image.indices = {0, 1, 2,  // top row
                     2, 2, 1}; // bottom row
    return image;
}

TEST(BmpWriter, LaysOutAWindowsEightBitBitmap) {
    const auto bytes = encode_bmp(small_image());
    // A 14-byte file header, a 40-byte info header and a full 256-entry palette of 4 bytes each
    // put the pixels at 1078; two rows of 3 indices, each padded to 4 bytes, add 8.
    constexpr std::uint32_t pixels_at = 14 + 40 + 256 * 4;
    ASSERT_EQ(bytes.size(), pixels_at + 2 * 4);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // Offsets 2, 10, 14, 18 and 22 hold file size, pixel offset, info header size, width and
    // height; 26 and 28 hold the 16-bit planes and bits per pixel.
    EXPECT_EQ(u32_at(bytes, 2), bytes.size());
    EXPECT_EQ(u32_at(bytes, 10), pixels_at);
    EXPECT_EQ(u32_at(bytes, 14), 40u);
    EXPECT_EQ(u32_at(bytes, 18), 3u);
    EXPECT_EQ(u32_at(bytes, 22), 2u) << "positive height: bottom-up rows";
    EXPECT_EQ(bytes[26] | (bytes[27] << 8), 1);
    EXPECT_EQ(bytes[28] | (bytes[29] << 8), 8);
    EXPECT_EQ(u32_at(bytes, 30), 0u) << "BI_RGB";
    // The colours-used field says 256 although the image defines 3, matching the full palette
    // written.
    EXPECT_EQ(u32_at(bytes, 46), 256u);
    // Palette entries are B, G, R, 0.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 54 + 4, bytes.begin() + 54 + 8),
              (std::vector<std::uint8_t>{0xFF, 0x00, 0xFF, 0x00}));
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 54 + 8, bytes.begin() + 54 + 12),
              (std::vector<std::uint8_t>{0xCC, 0xBB, 0xAA, 0x00}));
    // The bottom row comes first; each row is padded to four bytes with zeros.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + pixels_at, bytes.end()),
              (std::vector<std::uint8_t>{2, 2, 1, 0, 0, 1, 2, 0}));
}

TEST(BmpReader, ReadsBackWhatTheWriterWrote) {
    const IndexedImage original = small_image();
    const auto decoded = decode_bmp(encode_bmp(original));
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.image.width, 3);
    EXPECT_EQ(decoded.image.height, 2);
    // The reader takes its palette size from that field, hence 256 rather than 3.
    EXPECT_EQ(decoded.image.palette_size, 256);
    EXPECT_EQ(decoded.image.indices, original.indices);
    // colour_at takes x then y: (1, 0) is index 1 on the top row, and (0, 1) is index 2 on the
    // bottom row.
    EXPECT_EQ(decoded.image.colour_at(1, 0), (Rgb{0xFF, 0x00, 0xFF}));
    EXPECT_EQ(decoded.image.colour_at(0, 1), (Rgb{0xAA, 0xBB, 0xCC}));
}

TEST(BmpReader, ReadsTopDownRows) {
    auto bytes = encode_bmp(small_image());
    // A negative height marks top-down rows. Swapping the two stored 4-byte rows keeps the picture
    // itself, so the indices must come out unchanged.
    set_u32(bytes, 22, static_cast<std::uint32_t>(-2));
    const std::size_t pixels = u32_at(bytes, 10);
    std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(pixels),
                     bytes.begin() + static_cast<std::ptrdiff_t>(pixels + 4),
                     bytes.begin() + static_cast<std::ptrdiff_t>(pixels + 4));
    const auto decoded = decode_bmp(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.image.indices, small_image().indices);
}

TEST(BmpReader, RefusesMalformedFiles) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    // Each case spoils a fresh encoding once. Offset 60 lies inside the palette that starts at 54.
    // A colours-used count of 2 leaves index 2, used in both rows, without a colour. Dropping the
    // last byte cuts the top row, which is stored last.
    const std::vector<Case> cases{
        {"shorter than the headers", [](auto& b) { b.resize(50); }},
        {"no signature", [](auto& b) { b[0] = 'X'; }},
        {"24 bits per pixel", [](auto& b) { b[28] = 24; }},
        {"RLE8 compressed", [](auto& b) { set_u32(b, 30, 1); }},
        {"zero width", [](auto& b) { set_u32(b, 18, 0); }},
        {"absurd height", [](auto& b) { set_u32(b, 22, 1u << 30); }},
        {"too many palette entries", [](auto& b) { set_u32(b, 46, 300); }},
        {"info header larger than the file", [](auto& b) { set_u32(b, 14, 1u << 20); }},
        {"pixel offset past the end",
         [](auto& b) { set_u32(b, 10, static_cast<std::uint32_t>(b.size()) + 1); }},
        {"pixel offset inside the palette", [](auto& b) { set_u32(b, 10, 60); }},
        {"last row cut short", [](auto& b) { b.pop_back(); }},
        {"index past a short palette",
         [](auto& b) { set_u32(b, 46, 2); }}, // the image uses index 2
    };
    for (const Case& c : cases) {
        auto bytes = encode_bmp(small_image());
        c.spoil(bytes);
        const auto decoded = decode_bmp(bytes);
        EXPECT_FALSE(decoded.ok()) << c.name;
    }
}

} // namespace
} // namespace skin
