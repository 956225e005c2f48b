/*
 * Shows the restart notice as a topmost popup of fixed place and size and paints its one bitmap
 * through an offscreen buffer. The timer set at creation fires once and asks the MCU channel to
 * restart. The bitmap is loaded at WM_CREATE and freed at WM_DESTROY.
 */
#include "corvina/mainwindow/message_box_window.h"

#include "corvina/widgets/blit_bitmap.h"
#include "corvina/widgets/offscreen_paint.h"
#include "shared/headunit_interface.h"

namespace {
const WCHAR* const CLASS_MESSAGE_BOX = TEXT("MSGBOX");
} // namespace

MessageBoxWindow::MessageBoxWindow(McuChannel* mcuChannel) : noticeBitmap(NULL), mcu(mcuChannel) {}

BOOL MessageBoxWindow::ShowRestartNotice(HINSTANCE instance) {
    return Create(WS_EX_TOPMOST | WS_EX_NOANIMATION, CLASS_MESSAGE_BOX, CLASS_MESSAGE_BOX,
                  WS_POPUP | WS_VISIBLE, NOTICE_RECT.left, NOTICE_RECT.top,
                  NOTICE_RECT.right - NOTICE_RECT.left, NOTICE_RECT.bottom - NOTICE_RECT.top, NULL,
                  NULL, instance);
}

LRESULT MessageBoxWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        noticeBitmap = LoadBitmapW(hInstance, MAKEINTRESOURCEW(NOTICE_BITMAP_ID));
        // The timer starts with the window, so the restart request follows the notice by
        // RESTART_REQUEST_DELAY (2000 ms) however the painting goes.
        SetTimer(window, TIMER_RESTART_REQUEST, RESTART_REQUEST_DELAY, NULL);
        return 1;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        // Nothing is erased, because the paint covers the area from the offscreen buffer and would
        // draw over an erase anyway.
        return 1;
    case WM_TIMER:
        if (wParam == TIMER_RESTART_REQUEST) {
            // The timer is killed before the request, so the restart is asked for once.
            KillTimer(window, TIMER_RESTART_REQUEST);
            mcu->SetMcuParam(MCU_PARAM_RESTART, 0);
        }
        return 0;
    case WM_DESTROY:
        if (noticeBitmap != NULL) {
            DeleteObject(noticeBitmap);
            noticeBitmap = NULL;
        }
        return WindowBase::WindowProc(window, message, wParam, lParam);
    default:
        return WindowBase::WindowProc(window, message, wParam, lParam);
    }
}

void MessageBoxWindow::OnPaint() {
    PAINTSTRUCT paint;
    HDC target = BeginPaint(hwnd, &paint);
    OffscreenPaint offscreen;
    HDC memory = offscreen.Begin(target, &paint.rcPaint);
    // When no buffer can be had, nothing is drawn, but EndPaint still runs and validates the area.
    if (memory != NULL) {
        BlitWholeBitmap(memory, 0, 0, noticeBitmap);
        offscreen.End();
    }
    EndPaint(hwnd, &paint);
}
