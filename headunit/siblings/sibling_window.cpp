#include "headunit/siblings/sibling_window.h"

namespace siblings {

SiblingWindow::SiblingWindow(LPCWSTR className, std::u16string_view commandLine)
    : className_(className), commandLine_(commandLine), log_(className_),
      registered_(RegisteredMessages::Register()) {
    log_.Line("start command line " + Quoted(commandLine_));
}

SiblingWindow::~SiblingWindow() {
    // If WM_DESTROY has already run, hwnd_ is null and there is nothing left to tear down.
    if (hwnd_ == nullptr || !IsWindow(hwnd_)) {
        return;
    }
    // The derived parts are gone: the window ends without calling back into this object.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    // With the pointer cleared, the messages sent during this destruction go to DefWindowProcW. As
    // a result, OnDestroy, the "closed" log line and the quit message do not happen from here.
    DestroyWindow(hwnd_);
}

HWND SiblingWindow::Create(LPCWSTR title, const RECT& screenRect) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &SiblingWindow::Procedure;
    windowClass.lpszClassName = className_.c_str();
    // A second window of the class in one process (the tests) finds the class registered.
    RegisterClassW(&windowClass);
    HWND hwnd =
        CreateWindowExW(0, className_.c_str(), title, WS_POPUP | WS_VISIBLE, screenRect.left,
                        screenRect.top, screenRect.right - screenRect.left,
                        screenRect.bottom - screenRect.top, nullptr, nullptr, nullptr, this);
    if (hwnd == nullptr) {
        log_.Line("cannot create the window");
    }
    return hwnd;
}

int SiblingWindow::RunMessageLoop() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

LRESULT CALLBACK SiblingWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE is the first message that carries the CREATESTRUCTW. Any message that arrives
    // before it finds no pointer and falls through to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<SiblingWindow*>(create->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<SiblingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->Dispatch(message, wParam, lParam);
}

LRESULT SiblingWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // Interface messages are logged before anything handles them, including the ones that
    // OnMessage handles later.
    if (auto line = DescribeInterfaceMessage(registered_, message, wParam, lParam)) {
        log_.Line("received " + *line);
    }
    switch (message) {
    case WM_CLOSE:
        // WM_CLOSE never reaches OnMessage, so a derived program cannot refuse to close.
        DestroyWindow(hwnd_);
        return 0;
    case WM_DESTROY:
        OnDestroy();
        // OnDestroy runs first, while the window still exists. The pointer is then cleared so that
        // later messages such as WM_NCDESTROY go to DefWindowProcW.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        log_.Line("closed");
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        PaintWindow();
        return 0;
    default:
        return OnMessage(message, wParam, lParam);
    }
}

LRESULT SiblingWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void SiblingWindow::PaintWindow() {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd_, &ps);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Drawn off screen and copied in one piece, so the view never shows half a paint.
    HDC memory = CreateCompatibleDC(hdc);
    // The bitmap has the client size, for example 800x480 for an 800x480 client. It is made
    // compatible with the window DC, because a bitmap compatible with a fresh memory DC would be
    // monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    Paint(memory, client);
    BitBlt(hdc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // The old bitmap is selected back first, because a bitmap cannot be deleted while a DC still
    // has it selected.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(hwnd_, &ps);
}

} // namespace siblings
