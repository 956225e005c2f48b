/*
 * Routes the messages of every TESTWND window to a per-test lambda and records each one for later
 * assertions. SetUp stores the running test in the static current and registers the class whose
 * procedure is the static Proc. Proc reads current, appends the message to log, then runs the
 * handler found for that window in handlers. MakeWindow files a handler under the nullptr key just
 * before CreateWindowExW, because the handle is unknown until the window's first message, when
 * Proc moves the handler to the real handle. Of and Sequence filter log, and Painter builds a
 * handler that fills a window with one colour.
 */
#include "ui_fixture.h"

namespace ui_testing {

UiTest* UiTest::current = nullptr;

void UiTest::SetUp() {
    VirtualWindowsTest::SetUp();
    current = this;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &UiTest::Proc;
    wc.lpszClassName = u"TESTWND";
    ASSERT_NE(RegisterClassW(&wc), 0);
}

void UiTest::TearDown() {
    VirtualWindowsTest::TearDown();
    // current is cleared only after the base teardown, so any messages that teardown causes still
    // reach this test's handlers and log.
    current = nullptr;
}

// When no test is running, current is nullptr and messages get default handling without being
// logged.
LRESULT CALLBACK UiTest::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UiTest* self = current;
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    self->log.push_back({hwnd, message, wParam, lParam});
    // During WM_NCCREATE / WM_CREATE the handle is new: the handler was filed under nullptr.
    auto it = self->handlers.find(hwnd);
    if (it == self->handlers.end()) {
        auto pending = self->handlers.find(nullptr);
        if (pending != self->handlers.end()) {
            Handler handler = pending->second;
            self->handlers.erase(pending);
            it = self->handlers.emplace(hwnd, std::move(handler)).first;
        }
    }
    if (it != self->handlers.end() && it->second) {
        // The handler is called through a copy because a handler that reassigns its own map entry
        // would otherwise destroy the std::function it is running in.
        Handler handler = it->second; // the handler may replace itself
        return handler(hwnd, message, wParam, lParam);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND UiTest::MakeWindow(DWORD style, int x, int y, int width, int height, HWND parent,
                        Handler handler, DWORD exStyle, const char16_t* title) {
    // An empty handler is replaced by DefWindowProcW, so Proc always finds a callable entry for
    // windows made here.
    handlers[nullptr] = handler ? std::move(handler) : Handler(&DefWindowProcW);
    HWND hwnd = CreateWindowExW(exStyle, u"TESTWND", title, style, x, y, width, height, parent,
                                nullptr, nullptr, nullptr);
    // The pending entry is erased here so that a creation that failed before its first message
    // leaves no handler for the next window to adopt.
    handlers.erase(nullptr);
    return hwnd;
}

std::vector<Logged> UiTest::Of(UINT message) const {
    std::vector<Logged> out;
    for (const auto& l : log) {
        if (l.message == message) {
            out.push_back(l);
        }
    }
    return out;
}

std::vector<std::pair<HWND, UINT>> UiTest::Sequence(std::initializer_list<UINT> kinds) const {
    std::vector<std::pair<HWND, UINT>> out;
    for (const auto& l : log) {
        // Each log entry is checked against every listed kind, so a kind listed twice makes its
        // messages appear twice.
        for (UINT k : kinds) {
            if (l.message == k) {
                out.emplace_back(l.hwnd, l.message);
            }
        }
    }
    return out;
}

Handler Painter(COLORREF color) {
    return [color](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_PAINT) {
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(color);
        RECT client;
        GetClientRect(hwnd, &client);
        // The brush fills the whole client rectangle, not only ps.rcPaint, and is deleted as soon
        // as it has been used.
        FillRect(hdc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    };
}

} // namespace ui_testing
