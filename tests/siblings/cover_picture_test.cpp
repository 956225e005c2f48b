// Decoding and scaling the cover picture that Veltrix leaves for the audio player.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>

#include "headunit/siblings/cover_picture.h"
#include "sibling_fixture.h"

namespace siblings_test {
namespace {

// Reads the whole fixture. A missing file gives an empty vector, which the ASSERT_FALSE checks
// below catch.
std::vector<uint8_t> FixtureBytes(const std::string& name) {
    std::ifstream in(VeltrixFixture(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CoverPicture, DecodesJpegAndPngAndRefusesDamagedBytes) {
    const auto jpeg = FixtureBytes("cover.jpg");
    const auto png = FixtureBytes("cover.png");
    ASSERT_FALSE(jpeg.empty());
    ASSERT_FALSE(png.empty());

    // The jpeg fixture is a 16x16 red picture. Colours are compared with Near because jpeg
    // decoding need not give exact values.
    const auto red = siblings::DecodePicture(jpeg);
    ASSERT_TRUE(red.has_value());
    EXPECT_EQ(red->Width(), 16);
    EXPECT_EQ(red->Height(), 16);
    EXPECT_TRUE(Near(red->At(8, 8), platform::MakePixel(255, 0, 0))) << std::hex << red->At(8, 8);
    const auto blue = siblings::DecodePicture(png);
    ASSERT_TRUE(blue.has_value());
    EXPECT_TRUE(Near(blue->At(15, 15), platform::MakePixel(0, 0, 255)))
        << std::hex << blue->At(15, 15);

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    };
    // The refused inputs are a prefix of a real file, a lone signature, another format's header,
    // and nothing at all. Each must give no value rather than a partial picture.
    const Case refused[] = {
        {"jpeg cut short",
         std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 3))},
        {"png cut short",
         std::vector<uint8_t>(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2))},
        {"jpeg signature alone", {0xFF, 0xD8, 0xFF}},
        {"neither", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"nothing", {}},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(siblings::DecodePicture(c.bytes).has_value()) << c.label;
    }
}

TEST(CoverPicture, ScalesToFitKeepingProportions) {
    struct Case {
        int width, height, boxWidth, boxHeight, expectedWidth, expectedHeight;
    };
    // The scale is the smaller of boxWidth/width and boxHeight/height. 200x100 in 76x76 scales by
    // 76/200, giving 76x38. 300x300 in 50x20 scales by 20/300, giving 20x20. 1000x1 keeps a height
    // of 1 rather than 0.
    const Case cases[] = {
        {16, 16, 76, 76, 76, 76}, {200, 100, 76, 76, 76, 38}, {100, 200, 76, 76, 38, 76},
        {1000, 1, 76, 76, 76, 1}, {300, 300, 50, 20, 20, 20},
    };
    for (const Case& c : cases) {
        platform::Surface picture(c.width, c.height, platform::MakePixel(1, 2, 3));
        // Only the last pixel differs, so At(0,0) keeping the fill colour shows that the result's
        // top-left comes from the picture's top-left.
        picture.At(c.width - 1, c.height - 1) = platform::MakePixel(9, 9, 9);
        const auto scaled = siblings::ScaleToFit(picture, c.boxWidth, c.boxHeight);
        EXPECT_EQ(scaled.Width(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(scaled.Height(), c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(scaled.At(0, 0), platform::MakePixel(1, 2, 3));
    }
    // An empty picture scales to an empty surface, not to the size of the box.
    EXPECT_TRUE(siblings::ScaleToFit(platform::Surface(), 76, 76).Empty());
}

} // namespace
} // namespace siblings_test
