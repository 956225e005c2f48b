// Decoding bitmap resources: 8-bit palette and 24-bit files, both row orders, packed DIBs, and the
// refusal of anything cut short or of another kind.
#include <gtest/gtest.h>

#include "bmp_bytes.h"
#include "platform/resources.h"

namespace {

using platform::resources::DecodeBmp;
using resources_test::BmpLayout;
using resources_test::MakeBmp;

// The pixels a layout describes, as the decoder must produce them.
std::vector<uint32_t> Expected(const BmpLayout& layout) {
    // 24-bit pixels are already colours. 8-bit indices are looked up in the palette, and an index
    // past its end gives 0, which is the black the "index past the palette" case expects.
    if (layout.bitCount == 24) {
        return layout.pixels;
    }
    std::vector<uint32_t> out;
    for (uint32_t index : layout.pixels) {
        out.push_back(index < layout.palette.size() ? layout.palette[index] : 0);
    }
    return out;
}

// Every case starts from one of the two small fixtures and changes one thing: row order, header
// form, a gap before the pixels, or a palette index out of range.
TEST(DecodeBmp, DecodesEveryLayout) {
    struct Case {
        const char* what;
        BmpLayout layout;
    };
    std::vector<Case> cases;
    cases.push_back({"8-bit bottom-up", resources_test::Small8()});
    BmpLayout topDown8 = resources_test::Small8();
    topDown8.topDown = true;
    cases.push_back({"8-bit top-down", topDown8});
    cases.push_back({"24-bit bottom-up, padded rows", resources_test::Small24()});
    BmpLayout topDown24 = resources_test::Small24();
    topDown24.topDown = true;
    cases.push_back({"24-bit top-down", topDown24});
    BmpLayout dib8 = resources_test::Small8();
    dib8.fileHeader = false;
    cases.push_back({"8-bit packed DIB", dib8});
    BmpLayout dib24 = resources_test::Small24();
    dib24.fileHeader = false;
    cases.push_back({"24-bit packed DIB", dib24});
    BmpLayout gap = resources_test::Small8();
    // MakeBmp fills these 6 bytes with 0xEE and sets the file's pixel offset past them. The
    // decoder must therefore follow the offset rather than expect pixels right after the palette.
    gap.gapBeforePixels = 6;
    cases.push_back({"pixels after a gap", gap});
    BmpLayout shortPalette = resources_test::Small8();
    // Small8 has 4 palette entries, indices 0 to 3, so 200 falls outside.
    shortPalette.pixels = {0, 1, 2, 3, 200, 0}; // 200 is past the palette: black
    cases.push_back({"index past the palette", shortPalette});

    for (const Case& c : cases) {
        auto surface = DecodeBmp(MakeBmp(c.layout));
        ASSERT_TRUE(surface.has_value()) << c.what;
        ASSERT_EQ(surface->Width(), c.layout.width) << c.what;
        ASSERT_EQ(surface->Height(), c.layout.height) << c.what;
        const auto expected = Expected(c.layout);
        for (int y = 0; y < c.layout.height; ++y) {
            for (int x = 0; x < c.layout.width; ++x) {
                // The expected values run from the top row down, so At(x, y) must use row 0 as the
                // top whichever order the file stores rows in.
                EXPECT_EQ(surface->At(x, y), expected[size_t(y * c.layout.width + x)])
                    << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(DecodeBmp, RefusesTruncatedFiles) {
    for (const BmpLayout& layout : {resources_test::Small8(), resources_test::Small24()}) {
        const auto bytes = MakeBmp(layout);
        ASSERT_TRUE(DecodeBmp(bytes).has_value());
        // Every proper prefix, from 0 bytes up to one byte short of the full file, must be
        // refused.
        for (size_t size = 0; size < bytes.size(); ++size) {
            // The 24-bit file's last row ends in padding that no pixel needs, but the row is
            // still part of the file.
            EXPECT_FALSE(DecodeBmp(std::span(bytes.data(), size)).has_value())
                << layout.bitCount << "-bit cut to " << size;
        }
    }
}

TEST(DecodeBmp, RefusesOtherKinds) {
    // The helper rebuilds the Small8 file and overwrites bytes at a file offset. With the 14-byte
    // file header in front, the offsets are 10 for the pixel offset, 14 for the header size, 18
    // for width, 22 for height, 26 for planes, 28 for bit count, 30 for compression and 46 for the
    // palette count.
    auto patched = [](size_t at, std::vector<uint8_t> value) {
        auto bytes = MakeBmp(resources_test::Small8());
        std::copy(value.begin(), value.end(), bytes.begin() + ptrdiff_t(at));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Worked values: 0x2C + 1 × 256 = 300 colours, and the huge width is 0x40000000. The pixel
    // offset 40 lies before the palette's end at 70 (14 + 40 + 4 × 4). The offset 255 lies past
    // the file's 78 bytes, which are 70 plus two 4-byte rows.
    const Case cases[] = {
        {"core header", patched(14, {12, 0, 0, 0})},
        {"header larger than any known", patched(14, {200, 0, 0, 0})},
        {"RLE8 compression", patched(30, {1, 0, 0, 0})},
        {"16 bits a pixel", patched(28, {16, 0})},
        {"4 bits a pixel", patched(28, {4, 0})},
        {"two planes", patched(26, {2, 0})},
        {"width 0", patched(18, {0, 0, 0, 0})},
        {"negative width", patched(18, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"height 0", patched(22, {0, 0, 0, 0})},
        {"huge width", patched(18, {0, 0, 0, 0x40})},
        {"most negative height", patched(22, {0, 0, 0, 0x80})},
        {"palette of 300 colours", patched(46, {0x2C, 1, 0, 0})},
        {"pixels past the end", patched(10, {0xFF, 0, 0, 0})},
        {"pixels inside the palette", patched(10, {40, 0, 0, 0})},
        {"not a bitmap", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeBmp(c.bytes).has_value()) << c.what;
    }
}

} // namespace
