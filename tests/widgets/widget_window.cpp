/*
 * Gives widget tests one visible 800x480 window whose procedure routes messages to the running
 * fixture through a static pointer. WM_COMMAND and WM_TIMER arrivals are recorded; pen, timer and
 * paint messages also go to optional callbacks. TearDown clears the pointer so later messages fall
 * to DefWindowProcW. Screen repaints before reading, and InkIn counts pixels that differ from the
 * fill.
 */
#include "widget_window.h"

#include "corvina/widgets/offscreen_paint.h"
#include "platform/ui_test.h"

namespace widget_testing {

// A window procedure gets no fixture argument, so Proc reaches the fixture only through this
// pointer.
WidgetWindowTest* WidgetWindowTest::current = nullptr;

void WidgetWindowTest::SetUp() {
    VirtualWindowsTest::SetUp();
    // Set before the window is made. Until CreateWindowExW returns, window is NULL, so creation
    // messages fail the match in Proc and go to DefWindowProcW.
    current = this;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &WidgetWindowTest::Proc;
    wc.lpszClassName = u"WIDGETTEST";
    ASSERT_NE(RegisterClassW(&wc), 0);
    window =
        CreateWindowExW(0, u"WIDGETTEST", u"", WS_VISIBLE, 0, 0, 800, 480, NULL, NULL, NULL, NULL);
    ASSERT_NE(window, nullptr);
    start = platform::clock::Now();
    platform::ui::PumpFor(0);
}

void WidgetWindowTest::TearDown() {
    VirtualWindowsTest::TearDown();
    current = nullptr;
}

LRESULT CALLBACK WidgetWindowTest::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WidgetWindowTest* self = current;
    if (self == nullptr || hwnd != self->window) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    switch (message) {
    case WM_COMMAND:
        self->commands.push_back(
            {LOWORD(wParam), HIWORD(wParam), lParam, platform::clock::Now() - self->start});
        return 0;
    case WM_TIMER:
        self->timerTicks.push_back(wParam);
        if (self->onTimer) {
            self->onTimer(wParam);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (self->onPenDown) {
            self->onPenDown(LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_LBUTTONUP:
        if (self->onPenUp) {
            self->onPenUp(LOWORD(lParam), HIWORD(lParam));
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        OffscreenPaint composition;
        // If Begin fails, nothing is drawn, but EndPaint still runs so the paint request ends.
        if (HDC memory = composition.Begin(hdc, &ps.rcPaint)) {
            // The fill goes down first so onPaint draws over kFill, which InkIn treats as blank.
            HBRUSH fill = CreateSolidBrush(kFill);
            FillRect(memory, &ps.rcPaint, fill);
            DeleteObject(fill);
            if (self->onPaint) {
                self->onPaint(memory);
            }
            composition.End();
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void WidgetWindowTest::Pump(platform::clock::Millis span) {
    platform::ui::PumpFor(span);
}

void WidgetWindowTest::PenDownAt(int x, int y) {
    platform::ui::PenDown(x, y);
    Pump(0);
}

void WidgetWindowTest::PenUpAt(int x, int y) {
    platform::ui::PenUp(x, y);
    Pump(0);
}

platform::clock::Millis WidgetWindowTest::Elapsed() const {
    return platform::clock::Now() - start;
}

platform::Surface WidgetWindowTest::Screen() {
    // Invalidating the whole window makes Pump run a full WM_PAINT before the screen is read.
    InvalidateRect(window, NULL, FALSE);
    Pump(0);
    return platform::ui::ReadScreen();
}

int WidgetWindowTest::InkIn(const platform::Surface& screen, const RECT& area) {
    int ink = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // right and bottom are exclusive: {10, 10, 12, 11} checks two pixels.
            ink += screen.At(x, y) != PixelOf(kFill) ? 1 : 0;
        }
    }
    return ink;
}

platform::Pixel PixelOf(COLORREF color) {
    return platform::MakePixel(GetRValue(color), GetGValue(color), GetBValue(color));
}

platform::Pixel BitmapPixel(HBITMAP bitmap, int x, int y) {
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const COLORREF color = GetPixel(dc, x, y);
    // The old object is selected back before DeleteDC, so the bitmap is not left in a deleted DC.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return PixelOf(color);
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    // If GetObjectW fails, info stays zeroed and the size is 0x0.
    GetObjectW(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

HBITMAP LoadCorvinaBitmap(int id) {
    return LoadBitmapW(NULL, MAKEINTRESOURCEW(id));
}

} // namespace widget_testing
