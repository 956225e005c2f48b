// Pen input: the window under the pen, client coordinates, capture, regions.
#include "ui_fixture.h"

namespace ui_testing {
namespace {

class InputTest : public UiTest {
protected:
    // Keeps only the button-down and button-up entries of the log, in their logged order, so
    // posted commands and other messages do not shift the indexes the tests check.
    std::vector<Logged> Pen() const {
        std::vector<Logged> out;
        for (const auto& l : log) {
            if (l.message == WM_LBUTTONDOWN || l.message == WM_LBUTTONUP) {
                out.push_back(l);
            }
        }
        return out;
    }
};

// Client coordinates are the screen point minus the screen origins of the target and its
// ancestors. For example, (200, 150) minus top's (100, 50) minus upper's (60, 60) gives (40, 40).
// This relies on top's client area starting at its window origin.
TEST_F(InputTest, ThePenReachesTheTopmostShownChildInClientCoordinates) {
    HWND top = MakeWindow(WS_VISIBLE, 100, 50, 400, 300);
    HWND lower = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top);
    HWND upper = MakeWindow(WS_CHILD | WS_VISIBLE, 60, 60, 100, 100, top);
    HWND hidden = MakeWindow(WS_CHILD, 0, 0, 400, 300, top);
    // The grandchild's screen origin is 100 + 60 + 5 = 165 across and 50 + 60 + 5 = 115 down, so a
    // tap at (166, 116) lands at its (1, 1).
    HWND inner = MakeWindow(WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, upper);
    (void)hidden;
    struct Case {
        int x, y;
        HWND target;
        int cx, cy;
    } cases[] = {
        {100 + 100, 50 + 100, upper, 40, 40}, // where the two children overlap
        {100 + 20, 50 + 20, lower, 10, 10},
        {100 + 66, 50 + 66, inner, 1, 1},     // a grandchild
        {100 + 300, 50 + 250, top, 300, 250}, // no child there; the hidden one is skipped
    };
    for (const auto& c : cases) {
        log.clear();
        // A tap gives a down and an up, which is why two pen entries are expected for each case.
        platform::ui::Tap(c.x, c.y);
        platform::ui::PumpFor(0);
        const auto pen = Pen();
        // The point is streamed into the failure message so that a failing case can be told apart
        // from the others.
        ASSERT_EQ(pen.size(), 2u) << c.x << "," << c.y;
        EXPECT_EQ(pen[0].hwnd, c.target);
        EXPECT_EQ(pen[0].message, UINT(WM_LBUTTONDOWN));
        EXPECT_EQ(pen[0].wParam, WPARAM(MK_LBUTTON));
        EXPECT_EQ(pen[0].lParam, MAKELPARAM(c.cx, c.cy));
        EXPECT_EQ(pen[1].message, UINT(WM_LBUTTONUP));
    }
}

TEST_F(InputTest, ACommandPostedForAPenEventComesBeforeTheNextPenEvent) {
    HWND top = MakeWindow(
        WS_VISIBLE, 0, 0, 800, 480, nullptr, [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_LBUTTONUP) {
                PostMessageW(h, WM_COMMAND, 1000, 1); // as a control reports its click
            }
            return DefWindowProcW(h, m, w, l);
        });
    // Two taps queued before the window sees the first.
    platform::ui::Tap(10, 10);
    // Both taps are queued before the pump. The expected sequence then shows the first tap's
    // posted WM_COMMAND arriving ahead of the second tap's WM_LBUTTONDOWN.
    platform::ui::Tap(20, 20);
    // The log is cleared after the taps but before the pump. The expected sequence shows that pen
    // messages are only logged once they are dispatched.
    log.clear();
    platform::ui::PumpFor(0);
    EXPECT_EQ(Sequence({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_COMMAND}),
              (std::vector<std::pair<HWND, UINT>>{{top, WM_LBUTTONDOWN},
                                                  {top, WM_LBUTTONUP},
                                                  {top, WM_COMMAND},
                                                  {top, WM_LBUTTONDOWN},
                                                  {top, WM_LBUTTONUP},
                                                  {top, WM_COMMAND}}));
}

TEST_F(InputTest, TheCaptureGetsThePenAnywhereUntilReleased) {
    HWND top = MakeWindow(WS_VISIBLE, 0, 0, 800, 480);
    HWND button =
        MakeWindow(WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, top,
                   [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == WM_LBUTTONDOWN) {
                           SetCapture(GetParent(h)); // as the controls do: the parent takes the pen
                       }
                       return DefWindowProcW(h, m, w, l);
                   });
    // The topmost 10 x 10 window covers screen (5, 5), so without capture the pen there would go
    // to it and not to top.
    HWND other = MakeWindow(WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, WS_EX_TOPMOST);

    platform::ui::PenDown(110, 110);
    platform::ui::PumpFor(0);
    // The button's procedure moved capture to top during the pen-down, so top now holds it.
    EXPECT_EQ(GetCapture(), top);
    log.clear();
    platform::ui::PenUp(5, 5); // over another top-level window, even one above
    platform::ui::PumpFor(0);
    ASSERT_EQ(Pen().size(), 1u);
    EXPECT_EQ(Pen()[0].hwnd, top);
    EXPECT_EQ(Pen()[0].lParam, MAKELPARAM(5, 5));

    // The button sits at screen (100, 100), so (90, 95) becomes (-10, -5). GET_X_LPARAM and
    // GET_Y_LPARAM sign-extend the 16-bit halves, while LOWORD would read 65526.
    SetCapture(button);
    log.clear();
    platform::ui::PenUp(90, 95); // left of and above the captured child: negative coordinates
    platform::ui::PumpFor(0);
    ASSERT_EQ(Pen().size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(Pen()[0].lParam), -10);
    EXPECT_EQ(GET_Y_LPARAM(Pen()[0].lParam), -5);

    ReleaseCapture();
    log.clear();
    // After the release, hit testing applies again and the topmost window at (5, 5) gets the tap.
    platform::ui::Tap(5, 5);
    platform::ui::PumpFor(0);
    ASSERT_EQ(Pen().size(), 2u);
    EXPECT_EQ(Pen()[0].hwnd, other);
}

TEST_F(InputTest, RegionsShapeHitTesting) {
    HWND below = MakeWindow(WS_VISIBLE, 0, 0, 800, 480);
    HWND top = MakeWindow(WS_VISIBLE, 0, 0, 800, 480);
    HRGN shape = CreateRectRgn(0, 0, 800, 480);
    HRGN hole = CreateRectRgn(400, 100, 600, 300);
    // The shape becomes the whole 800 x 480 area minus the hole at (400, 100)-(600, 300). The hole
    // can then be deleted because CombineRgn copies its pixels into the shape.
    CombineRgn(shape, shape, hole, RGN_DIFF);
    DeleteObject(hole);
    // The shape is not deleted here: after SetWindowRgn, the window owns the region.
    SetWindowRgn(top, shape, FALSE);
    HWND round = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top);
    SetWindowRgn(round, CreateRectRgn(50, 50, 100, 100), FALSE);

    struct Case {
        int x, y;
        HWND target;
    } cases[] = {{500, 200, below}, {700, 200, top}, {10, 10, top}, {60, 60, round}};
    for (const auto& c : cases) {
        log.clear();
        // A pen-down alone produces one pen entry, unlike Tap.
        platform::ui::PenDown(c.x, c.y);
        platform::ui::PumpFor(0);
        ASSERT_EQ(Pen().size(), 1u);
        EXPECT_EQ(Pen()[0].hwnd, c.target) << c.x << "," << c.y;
    }
}

} // namespace
} // namespace ui_testing
