#include "flood_sink.h"

#include <cstdint>

namespace flood {

namespace {

// Touched only by the sink's thread.
uint64_t handled = 0;
WPARAM last = 0;

LRESULT CALLBACK SinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kFlood:
        // A little of what a handler does: look at the parameters, keep state.
        last = wParam;
        ++handled;
        return 0;
    case kCount:
        return LRESULT(handled);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

HWND CreateSink() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = SinkProc;
    wc.lpszClassName = kSinkClass;
    RegisterClassW(&wc);
    return CreateWindowExW(0, kSinkClass, TEXT("flood sink"), WS_VISIBLE, 0, 0, 10, 10, NULL, NULL,
                           NULL, NULL);
}

void RunLoop() {
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0)) {
        DispatchMessageW(&message);
    }
}

} // namespace flood
