// Painting on the composed screen: children and siblings clip, regions clip, hiding repaints.
#include "ui_fixture.h"

namespace ui_testing {
namespace {

class PaintingTest : public UiTest {
protected:
    // The screen is read again on every probe, so it shows only what has been painted so far.
    platform::Pixel At(int x, int y) { return platform::ui::ReadScreen().At(x, y); }
};

const platform::Pixel kRed = Rgb(255, 0, 0);
const platform::Pixel kBlue = Rgb(0, 0, 255);
const platform::Pixel kGreen = Rgb(0, 255, 0);

TEST_F(PaintingTest, ParentsClipTheirChildrenAndChildrenClipLowerSiblings) {
    HWND top = MakeWindow(WS_VISIBLE, 0, 0, 800, 480, nullptr, Painter(RGB(255, 0, 0)));
    HWND lower =
        MakeWindow(WS_CHILD | WS_VISIBLE, 100, 100, 100, 100, top, Painter(RGB(0, 255, 0)));
    HWND upper =
        MakeWindow(WS_CHILD | WS_VISIBLE, 150, 150, 100, 100, top, Painter(RGB(0, 0, 255)));
    platform::ui::PumpFor(0);
    // The parent alone covers (50, 50), and the lower child alone covers (120, 120). Both children
    // cover (175, 175), which lies in 150-200. Only the upper child covers (240, 240), which lies
    // in 150-250.
    EXPECT_EQ(At(50, 50), kRed);
    EXPECT_EQ(At(120, 120), kGreen);
    EXPECT_EQ(At(175, 175), kBlue); // the upper sibling wins where they overlap
    EXPECT_EQ(At(240, 240), kBlue);

    // Repainting the parent and the lower child leaves what lies above them alone.
    InvalidateRect(top, nullptr, FALSE);
    InvalidateRect(lower, nullptr, FALSE);
    // UpdateWindow paints at once, so the probes below need no pump.
    UpdateWindow(top);
    UpdateWindow(lower);
    EXPECT_EQ(At(175, 175), kBlue);
    EXPECT_EQ(At(120, 120), kGreen);

    ShowWindow(upper, SW_HIDE);
    // Hiding the window exposes its area, and the pump repaints the lower sibling and the parent
    // there.
    platform::ui::PumpFor(0);
    EXPECT_EQ(At(175, 175), kGreen); // the lower sibling shows through again
    EXPECT_EQ(At(240, 240), kRed);
}

TEST_F(PaintingTest, WindowRegionsClipOnScreen) {
    HWND below = MakeWindow(WS_VISIBLE, 0, 0, 800, 480, nullptr, Painter(RGB(0, 255, 0)));
    HWND top = MakeWindow(WS_VISIBLE, 0, 0, 800, 480, nullptr, Painter(RGB(255, 0, 0)));
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, top, Painter(RGB(0, 0, 255)));
    SetWindowRgn(child, CreateRectRgn(0, 0, 100, 100), FALSE);
    platform::ui::PumpFor(0);
    EXPECT_EQ(At(50, 50), kBlue);
    // (150, 150) is inside the child's 200 x 200 rectangle but outside its 100 x 100 region.
    EXPECT_EQ(At(150, 150), kRed); // outside the child's region the parent paints

    SetWindowRgn(top, CreateRectRgn(0, 0, 400, 480), FALSE);
    platform::ui::PumpFor(0);
    // Top's region now ends at x = 400, so at x = 500 the window below shows.
    EXPECT_EQ(At(500, 100), kGreen);
    EXPECT_EQ(At(300, 100), kRed);
    SetWindowRgn(top, nullptr, FALSE);
    // No pump comes before this probe, so the test expects removing the region to reach the screen
    // at once, even with redraw FALSE.
    EXPECT_EQ(At(500, 100), kRed);
    (void)below;
}

TEST_F(PaintingTest, BeginPaintReportsAndClipsToTheUpdateArea) {
    RECT painted{};
    COLORREF color = RGB(255, 0, 0);
    HWND top = MakeWindow(WS_VISIBLE, 0, 0, 800, 480, nullptr,
                          [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                              if (m != WM_PAINT) {
                                  return DefWindowProcW(h, m, w, l);
                              }
                              PAINTSTRUCT ps;
                              HDC hdc = BeginPaint(h, &ps);
                              painted = ps.rcPaint;
                              // The window has no class background brush, so nothing erased the
                              // background and fErase stays set.
                              EXPECT_TRUE(ps.fErase); // no background brush: nothing erased it
                              HBRUSH brush = CreateSolidBrush(color);
                              RECT all{0, 0, 800, 480};
                              // The whole window is filled, but BeginPaint clips to the update
                              // area. After the second invalidation only (10, 20)-(30, 40) turns
                              // blue, and (35, 25) keeps the red of the first paint.
                              FillRect(hdc, &all, brush);
                              DeleteObject(brush);
                              EndPaint(h, &ps);
                              return 0;
                          });
    platform::ui::PumpFor(0);
    EXPECT_TRUE(Of(WM_ERASEBKGND).empty());
    color = RGB(0, 0, 255);
    RECT area{10, 20, 30, 40};
    InvalidateRect(top, &area, TRUE);
    platform::ui::PumpFor(0);
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.bottom, 40);
    EXPECT_EQ(At(15, 25), kBlue);
    EXPECT_EQ(At(35, 25), kRed);
}

TEST_F(PaintingTest, AClassWithABackgroundBrushIsErased) {
    WNDCLASSW wc{};
    // With DefWindowProcW as the procedure, the class brush fills the window during erasing and
    // nothing is drawn over it.
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = u"BRUSHED";
    ASSERT_NE(RegisterClassW(&wc), 0);
    MakeWindow(WS_VISIBLE, 0, 0, 800, 480, nullptr, Painter(RGB(255, 0, 0)));
    platform::ui::PumpFor(0);
    CreateWindowExW(0, u"BRUSHED", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                    nullptr);
    platform::ui::PumpFor(0);
    EXPECT_EQ(At(50, 50), Rgb(0, 0, 0));
    // (150, 50) is outside the 100 x 100 brushed window, so the red window behind it shows.
    EXPECT_EQ(At(150, 50), kRed);
}

} // namespace
} // namespace ui_testing
