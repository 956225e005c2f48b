// The GDI core on memory DCs: copies, colour keys, viewport origins, objects and regions.
#include <cstring>

#include "platform/png_file.h"
#include "ui_fixture.h"

namespace ui_testing {
namespace {

// A memory DC with its own bitmap, filled with one colour.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    // Keeps the DC's previous bitmap in old so that teardown can select it back.
    Canvas(int w, int h, COLORREF fill) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    // Selects the old bitmap back before deleting, since a bitmap still selected in a DC cannot be
    // deleted.
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// The colour key for colour-keyed copies.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

class GdiTest : public UiTest {};

TEST_F(GdiTest, CopiesHonourViewportOriginsOnBothSides) {
    Canvas source(20, 20, RGB(0, 0, 255));
    SetPixel(source.dc, 3, 4, RGB(1, 2, 3));
    Canvas dest(50, 50, RGB(255, 255, 255));
    POINT old;
    // Logical (10, 10) on dest is now device (0, 0), and the previous origin comes back through
    // old.
    SetViewportOrgEx(dest.dc, -10, -10, &old);
    EXPECT_EQ(old.x, 0);
    ASSERT_TRUE(BitBlt(dest.dc, 10, 10, 20, 20, source.dc, 0, 0, SRCCOPY));
    SetViewportOrgEx(dest.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(dest.dc, 3, 4), RGB(1, 2, 3)); // logical (10, 10) went to device (0, 0)
    // The copy covers device 0 to 19 only; (20, 20) keeps the white fill.
    EXPECT_EQ(GetPixel(dest.dc, 19, 19), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dest.dc, 20, 20), RGB(255, 255, 255));

    // A source origin moves where the copy reads from; parts beyond the source stay untouched.
    SetViewportOrgEx(source.dc, 3, 4, nullptr); // logical (0, 0) is device (3, 4)
    BitBlt(dest.dc, 30, 30, 20, 20, source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(dest.dc, 30, 30), RGB(1, 2, 3));
    // Dest (49, 49) would read source device (22, 23), past the 20-by-20 source, so it stays
    // white.
    EXPECT_EQ(GetPixel(dest.dc, 49, 49), RGB(255, 255, 255));
    // SRCPAINT is refused and the call returns false.
    EXPECT_FALSE(BitBlt(dest.dc, 0, 0, 5, 5, source.dc, 0, 0, 0x00EE0086)); // SRCPAINT
}

TEST_F(GdiTest, ColourKeyedCopiesLeaveKeyPixelsOut) {
    Canvas sprite(4, 4, kMagenta);
    SetPixel(sprite.dc, 1, 1, RGB(0, 255, 0));
    SetPixel(sprite.dc, 2, 2, RGB(254, 0, 255)); // near the key is not the key
    Canvas dest(10, 10, RGB(0, 0, 0));
    ASSERT_TRUE(TransparentImage(dest.dc, 2, 2, 4, 4, sprite.dc, 0, 0, 4, 4, kMagenta));
    // Sprite (0, 0) is the key, so dest (2, 2) keeps black; sprite (1, 1) lands on (3, 3).
    EXPECT_EQ(GetPixel(dest.dc, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dest.dc, 3, 3), RGB(0, 255, 0));
    // A colour one step off the key is copied, because only an exact match is left out.
    EXPECT_EQ(GetPixel(dest.dc, 4, 4), RGB(254, 0, 255));

    // The source may be the bitmap itself; a doubled size scales by nearest pixel.
    Canvas big(10, 10, RGB(0, 0, 0));
    // Deselects the bitmap so it can be passed itself as the source.
    SelectObject(sprite.dc, sprite.old); // a bitmap is drawn from while selected nowhere
    ASSERT_TRUE(TransparentImage(big.dc, 0, 0, 8, 8, sprite.bitmap, 0, 0, 4, 4, kMagenta));
    SelectObject(sprite.dc, sprite.bitmap);
    // At double size, dest (2, 3) reads sprite (1, 1) by integer halving, which is green.
    EXPECT_EQ(GetPixel(big.dc, 2, 3), RGB(0, 255, 0));
    // Dest (0, 0) reads sprite (0, 0), a key pixel, so black remains.
    EXPECT_EQ(GetPixel(big.dc, 0, 0), RGB(0, 0, 0));
}

TEST_F(GdiTest, ObjectsAndTheirDescriptions) {
    // This stock index yields no object.
    EXPECT_EQ(GetStockObject(0x80000), nullptr);
    LOGFONTW system{};
    // GetObjectW returns the number of bytes it filled, here the whole LOGFONTW.
    ASSERT_EQ(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system), int(sizeof system));
    EXPECT_EQ(std::u16string(system.lfFaceName), std::u16string(platform::text::kSystemFace));
    EXPECT_GT(system.lfHeight, 0);

    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 329, 48);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 329);
    EXPECT_EQ(info.bmHeight, 48);
    // Compatible bitmaps have 32 bits per pixel, even when made without a DC.
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(GetObjectW(nullptr, sizeof info, &info), 0);

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HDC other = CreateCompatibleDC(nullptr);
    // A bitmap selected into one DC cannot be selected into another, so null comes back.
    EXPECT_EQ(SelectObject(other, bitmap), nullptr); // in one DC at a time
    EXPECT_FALSE(DeleteObject(bitmap));              // still selected
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap)); // a deleted handle stays dead
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteDC(other));
    // Deleting a stock object reports success but leaves it usable, as the next line checks.
    EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT))); // stock objects ignore it
    EXPECT_NE(GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system), 0);
    // A zero-width bitmap is refused.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 10), nullptr);
}

// RGNDATA bytes: the header, then the rectangles.
std::vector<uint8_t> RegionData(const std::vector<RECT>& rects, DWORD type = RDH_RECTANGLES) {
    std::vector<uint8_t> bytes(32 + rects.size() * 16);
    RGNDATAHEADER header{32, type, DWORD(rects.size()), DWORD(rects.size() * 16), {0, 0, 0, 0}};
    std::memcpy(bytes.data(), &header, 32);
    std::memcpy(bytes.data() + 32, rects.data(), rects.size() * 16);
    return bytes;
}

TEST_F(GdiTest, RegionsFromRectangleDataAndTheirCombinations) {
    auto bytes = RegionData({{0, 0, 10, 10}, {20, 0, 30, 10}});
    HRGN region =
        ExtCreateRegion(nullptr, DWORD(bytes.size()), reinterpret_cast<RGNDATA*>(bytes.data()));
    ASSERT_NE(region, nullptr);
    RECT box;
    // Two disjoint rectangles make a complex region whose box spans 0 to 30.
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 30);
    EXPECT_TRUE(PtInRegion(region, 25, 5));
    EXPECT_FALSE(PtInRegion(region, 15, 5));
    EXPECT_FALSE(PtInRegion(region, 30, 5)); // right and bottom edges are outside

    HRGN gap = CreateRectRgn(10, 0, 20, 10);
    // OR with the gap joins 0..10, 10..20 and 20..30 into one rectangle, so the result is simple.
    EXPECT_EQ(CombineRgn(region, region, gap, RGN_OR), SIMPLEREGION);
    // DIFF takes the gap back out, leaving two rectangles again.
    EXPECT_EQ(CombineRgn(region, region, gap, RGN_DIFF), COMPLEXREGION);
    // The region no longer overlaps the gap, so AND gives an empty region.
    EXPECT_EQ(CombineRgn(region, region, gap, RGN_AND), NULLREGION);
    // RGN_COPY ignores the second source and copies the gap.
    EXPECT_EQ(CombineRgn(region, gap, nullptr, RGN_COPY), SIMPLEREGION);

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
        DWORD size;
    } bad[] = {
        {"count beyond the size", bytes, DWORD(bytes.size() - 1)},
        {"shorter than the header", bytes, 31},
        {"not rectangles", RegionData({{0, 0, 1, 1}}, 2), 48},
    };
    // Each malformed buffer is refused: a size of 63 cannot hold two 16-byte rectangles after the
    // header, 31 is shorter than the header, and type 2 is not RDH_RECTANGLES.
    for (auto& b : bad) {
        EXPECT_EQ(ExtCreateRegion(nullptr, b.size, reinterpret_cast<RGNDATA*>(b.bytes.data())),
                  nullptr)
            << b.what;
    }
}

TEST_F(GdiTest, ScreenCanBeWrittenAsPng) {
    // A visible 800-by-480 window at the origin, painted in one colour.
    MakeWindow(WS_VISIBLE, 0, 0, 800, 480, nullptr, Painter(RGB(10, 20, 30)));
    // Pumping once lets the window paint before the screen is read.
    platform::ui::PumpFor(0);
    const std::string path = ::testing::TempDir() + "ui_screen.png";
    ASSERT_TRUE(platform::ui::WritePng(platform::ui::ReadScreen(), path));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    uint8_t head[24] = {};
    EXPECT_EQ(std::fread(head, 1, sizeof head, file), sizeof head);
    std::fclose(file);
    std::remove(path.c_str());
    // The first 8 bytes must be the PNG signature.
    EXPECT_EQ(std::memcmp(head, "\x89PNG\r\n\x1a\n", 8), 0);
    // The IHDR width is big-endian in bytes 16 to 19; the low two bytes are enough to hold 800.
    EXPECT_EQ((head[18] << 8) | head[19], 800); // IHDR width
    EXPECT_EQ((head[22] << 8) | head[23], 480);
    // An empty surface is not written.
    EXPECT_FALSE(platform::ui::WritePng(platform::Surface(), path));
}

} // namespace
} // namespace ui_testing
