// The other side of the round-trip benchmark: one window of class "ECHO" whose procedure answers
// every message with wParam + 1, until WM_CLOSE.
#include <windows.h>

namespace {

LRESULT CALLBACK EchoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (message >= WM_USER) {
        return LRESULT(wParam + 1);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = EchoProc;
    wc.lpszClassName = TEXT("ECHO");
    RegisterClassW(&wc);
    CreateWindowExW(0, TEXT("ECHO"), TEXT("echo"), WS_VISIBLE, 0, 0, 10, 10, NULL, NULL, NULL,
                    NULL);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0)) {
        DispatchMessageW(&message);
    }
    return 0;
}
