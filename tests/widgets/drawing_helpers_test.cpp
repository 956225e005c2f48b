// The drawing helpers: bitmap copies with and without the colour key, the UI font, and the
// off-screen composition of a paint.
#include <gtest/gtest.h>

#include "corvina/widgets/blit_bitmap.h"
#include "corvina/widgets/offscreen_paint.h"
#include "corvina/widgets/ui_font.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/ui_test.h"
#include "virtual_windows_test.h"

namespace {

// A bitmap of one colour with a few pixels set, and a memory DC to draw on.
HBITMAP MakeBitmap(int width, int height, COLORREF fill,
                   std::initializer_list<std::tuple<int, int, COLORREF>> pixels = {}) {
    // Fills the whole bitmap first and then sets the listed pixels, so every unlisted pixel reads
    // as the fill colour.
    HDC dc = CreateCompatibleDC(NULL);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    for (const auto& [x, y, color] : pixels) {
        SetPixel(dc, x, y, color);
    }
    // The original object is selected back before DeleteDC so that the bitmap is no longer held by
    // any DC and the caller can select it into another DC or delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

class DrawingHelpersTest : public ::testing::Test {
protected:
    // Each test starts from a fresh all-black 100x100 target, so any pixel that a helper did not
    // write still reads RGB(0, 0, 0).
    void SetUp() override {
        target = CreateCompatibleDC(NULL);
        targetBitmap = MakeBitmap(100, 100, RGB(0, 0, 0));
        old = SelectObject(target, targetBitmap);
    }
    // The bitmap is selected out before it is deleted, and the DC is deleted last.
    void TearDown() override {
        SelectObject(target, old);
        DeleteObject(targetBitmap);
        DeleteDC(target);
    }
    HDC target = NULL;
    HBITMAP targetBitmap = NULL;
    HGDIOBJ old = NULL;
};

TEST_F(DrawingHelpersTest, ColourKeyedCopiesLeaveMagentaOutAndOpaqueOnesDoNot) {
    HBITMAP sprite =
        MakeBitmap(10, 10, SKIN_COLOR_KEY, {{5, 5, RGB(0, 200, 0)}, {7, 7, RGB(1, 2, 3)}});
    // Copies the 4x4 block at (4,4) of the sprite to (20,20). Sprite pixel (5,5) lands at (21,21)
    // and (7,7) lands at (23,23). (24,24) lies one pixel past the block.
    BlitBitmap(target, 20, 20, 4, 4, sprite, 4, 4, TRUE, SKIN_COLOR_KEY);
    EXPECT_EQ(GetPixel(target, 20, 20), RGB(0, 0, 0)); // magenta left out
    EXPECT_EQ(GetPixel(target, 21, 21), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(target, 23, 23), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(target, 24, 24), RGB(0, 0, 0)); // only width x height

    // With keying off, the key colour is copied like any other colour.
    BlitBitmap(target, 50, 50, 4, 4, sprite, 4, 4, FALSE, SKIN_COLOR_KEY);
    EXPECT_EQ(GetPixel(target, 50, 50), SKIN_COLOR_KEY);
    EXPECT_EQ(GetPixel(target, 51, 51), RGB(0, 200, 0));
    // The helper leaves the bitmap free to be selected again and deleted.
    EXPECT_TRUE(DeleteObject(sprite));
}

TEST_F(DrawingHelpersTest, WholeBitmapsAtTheirOwnSizeAndNullDrawsNothing) {
    HBITMAP background = MakeBitmap(30, 20, RGB(10, 20, 30), {{29, 19, RGB(200, 0, 0)}});
    // The whole bitmap is copied at its own 30x20 size, so its corner pixel (29,19) lands at
    // (5+29, 6+19) = (34,25). The pixels at (35,25) and (34,26) are just outside the copy.
    BlitWholeBitmap(target, 5, 6, background);
    EXPECT_EQ(GetPixel(target, 5, 6), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(target, 34, 25), RGB(200, 0, 0));
    EXPECT_EQ(GetPixel(target, 35, 25), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target, 34, 26), RGB(0, 0, 0));

    // Neither a NULL handle nor a handle that has already been deleted may draw anything. The copy
    // at (60,60) below checks the deleted handle.
    BlitWholeBitmap(target, 0, 0, NULL);
    BlitWholeBitmap(target, 0, 0, background); // deleted below: an invalid handle afterwards
    DeleteObject(background);
    BlitWholeBitmap(target, 60, 60, background);
    EXPECT_EQ(GetPixel(target, 60, 60), RGB(0, 0, 0));

    // Restoring a label's background: the same point as source and destination.
    HBITMAP window = MakeBitmap(100, 100, RGB(0, 0, 90), {{40, 41, RGB(7, 7, 7)}});
    // The source and destination are both at (40,40), and the 10x5 block covers x 40..49 and y
    // 40..44. That block holds both the dark pixel and the far corner.
    BlitBitmap(target, 40, 40, 10, 5, window, 40, 40, FALSE, 0);
    EXPECT_EQ(GetPixel(target, 40, 41), RGB(7, 7, 7));
    EXPECT_EQ(GetPixel(target, 49, 44), RGB(0, 0, 90));
    DeleteObject(window);
}

TEST_F(DrawingHelpersTest, TheUiFontKeepsTheSystemFaceAndSizesBoldTwoHigher) {
    struct Case {
        LPCWSTR face;
        int height;
        BOOL bold;
        BYTE italic;
        LONG wantHeight;
        LONG wantWeight;
        std::u16string wantFace;
    } cases[] = {
        {NULL, UI_FONT_HEIGHT, FALSE, 0, 24, FW_NORMAL, platform::text::kSystemFace},
        {NULL, 24, TRUE, 1, 26, FW_BOLD, platform::text::kSystemFace},
        {u"DejaVu Serif", 18, FALSE, 0, 18, FW_NORMAL, u"DejaVu Serif"},
        {u"A face name much longer than the field holds", 18, FALSE, 0, 18, FW_NORMAL,
         u"A face name much longer than th"},
    };
    // The LOGFONTW face field holds 31 characters plus a terminator, which is why the long face
    // name comes back cut to 31 characters.
    for (const auto& c : cases) {
        HFONT font = CreateUiFont(c.face, c.height, c.bold, c.italic, ANSI_CHARSET);
        ASSERT_NE(font, nullptr);
        LOGFONTW log{};
        ASSERT_EQ(GetObjectW(font, sizeof log, &log), int(sizeof log));
        EXPECT_EQ(log.lfHeight, c.wantHeight);
        EXPECT_EQ(log.lfWeight, c.wantWeight);
        EXPECT_EQ(log.lfItalic, c.italic);
        EXPECT_EQ(std::u16string(log.lfFaceName), c.wantFace);

        // The height is the font's cell height on the screen.
        HGDIOBJ previous = SelectObject(target, font);
        SIZE size{};
        // "Hg" has both an ascender and a descender. The reported extent height is the cell height
        // of the selected font.
        GetTextExtentPoint32W(target, u"Hg", 2, &size);
        EXPECT_EQ(size.cy, c.wantHeight);
        SelectObject(target, previous);
        DeleteObject(font);
    }
}

class OffscreenPaintTest : public testing_support::VirtualWindowsTest {};

TEST_F(OffscreenPaintTest, APaintIsComposedOffScreenAndCopiedOnceToItsArea) {
    // The window procedure is a lambda with no captures, converted to a function pointer. A static
    // variable is the only way the lambda can reach this bitmap.
    static HBITMAP background = NULL;
    background = MakeBitmap(800, 480, RGB(0, 0, 120), {{300, 200, RGB(255, 255, 0)}});
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_PAINT) {
            return DefWindowProcW(h, m, w, l);
        }
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        OffscreenPaint paint;
        // Begin returns a memory DC for the invalid rectangle. On NULL, nothing is drawn, but
        // EndPaint still runs.
        HDC memory = paint.Begin(hdc, &ps.rcPaint);
        if (memory != NULL) {
            BlitWholeBitmap(memory, 0, 0, background); // window coordinates
            RECT row{0, 190, 800, 210};
            HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
            // The green row covers y 190..209 across the full width. Inside the paint area it is
            // drawn over the background, so it also hides the yellow pixel at (300,200).
            FillRect(memory, &row, brush); // beyond the area: never seen
            DeleteObject(brush);
            paint.End();
        }
        EndPaint(h, &ps);
        return 0;
    };
    wc.lpszClassName = u"OFFSCREEN";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND hwnd = CreateWindowExW(0, u"OFFSCREEN", u"", 0, 0, 0, 800, 480, NULL, NULL, NULL, NULL);
    ShowWindow(hwnd, SW_SHOW);
    // Discards the paint queued by ShowWindow, so only the chosen area is composed. Everything
    // outside that area stays black, as the checks at (289,198) and (300,206) require.
    ValidateRect(hwnd, NULL);
    RECT area{290, 195, 310, 205};
    InvalidateRect(hwnd, &area, FALSE);
    platform::ui::PumpFor(0);
    const platform::Surface screen = platform::ui::ReadScreen();
    EXPECT_EQ(screen.At(295, 198), platform::MakePixel(0, 200, 0));
    EXPECT_EQ(screen.At(289, 198), platform::MakePixel(0, 0, 0)); // outside the paint area
    EXPECT_EQ(screen.At(300, 206), platform::MakePixel(0, 0, 0));

    // This area starts at y 210, where the green row has already ended, so the blue background
    // shows through.
    RECT lower{290, 210, 310, 220};
    InvalidateRect(hwnd, &lower, FALSE);
    platform::ui::PumpFor(0);
    EXPECT_EQ(platform::ui::ReadScreen().At(300, 215), platform::MakePixel(0, 0, 120));
    DeleteObject(background);
}

} // namespace
