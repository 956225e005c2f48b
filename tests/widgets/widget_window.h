// A fixture for widget tests: the virtual clock, a clean window system, and one full-screen
// parent window that hands its messages to the widgets as Corvina's windows do (pen messages with
// x and y from lParam, WM_TIMER identifiers, WM_PAINT composed off screen over a plain fill) and
// records every WM_COMMAND it receives with the virtual time of its arrival.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <windows.h>

#include "platform/clock.h"
#include "platform/surface.h"
#include "platform/ui_test.h"
#include "virtual_windows_test.h"

namespace widget_testing {

struct Command {
    WORD id;
    WORD highWord;
    LPARAM how;
    platform::clock::Millis at; // virtual milliseconds since the test's window was made
};

class WidgetWindowTest : public testing_support::VirtualWindowsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the window's message loop for a span of virtual time.
    void Pump(platform::clock::Millis span);
    // Pen input at screen points (the window covers the screen from (0, 0)), handled at once.
    void PenDownAt(int x, int y);
    void PenUpAt(int x, int y);
    platform::clock::Millis Elapsed() const;

    // Repaints the whole window and reads the screen.
    platform::Surface Screen();
    // Pixels inside the rectangle that differ from the window's fill.
    static int InkIn(const platform::Surface& screen, const RECT& area);

    // What the window does with its messages; unset ones do nothing.
    std::function<void(HDC)> onPaint; // draws into the off-screen DC, window coordinates
    std::function<void(int, int)> onPenDown;
    std::function<void(int, int)> onPenUp;
    std::function<void(UINT_PTR)> onTimer;

    HWND window = NULL;
    std::vector<Command> commands;
    std::vector<UINT_PTR> timerTicks; // every WM_TIMER identifier, in order

    static constexpr COLORREF kFill = RGB(20, 30, 40);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static WidgetWindowTest* current;
    platform::clock::Millis start = 0;
};

// The screen's pixel for a COLORREF.
platform::Pixel PixelOf(COLORREF color);
// One pixel of a bitmap, as the screen would show it.
platform::Pixel BitmapPixel(HBITMAP bitmap, int x, int y);
SIZE BitmapSize(HBITMAP bitmap);
// A bitmap of Corvina's own resources (linked into the test program).
HBITMAP LoadCorvinaBitmap(int id);

} // namespace widget_testing
