// A fixture for window tests: virtual clock, a clean window system, and windows whose procedure
// a test writes as a lambda and whose messages are logged.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/clock.h"
#include "platform/text.h"
#include "platform/ui_test.h"
#include "virtual_windows_test.h"

namespace ui_testing {

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class UiTest : public testing_support::VirtualWindowsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window of class "TESTWND" (registered once per test) with an optional handler; messages
    // the handler does not answer (it returns nothing) go to DefWindowProcW.
    HWND MakeWindow(DWORD style, int x, int y, int width, int height, HWND parent = nullptr,
                    Handler handler = nullptr, DWORD exStyle = 0, const char16_t* title = u"");
    // Logged messages of one kind, in order.
    std::vector<Logged> Of(UINT message) const;
    // The messages (of the kinds in `kinds`) in order, as window/message pairs.
    std::vector<std::pair<HWND, UINT>> Sequence(std::initializer_list<UINT> kinds) const;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    static UiTest* current;
    std::map<HWND, Handler> handlers;
    std::vector<Logged> log;
};

// A handler that paints the whole update area in one colour (a COLORREF).
Handler Painter(COLORREF color);

inline platform::Pixel Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return platform::MakePixel(r, g, b);
}

} // namespace ui_testing
