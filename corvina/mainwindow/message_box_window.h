// MessageBoxWindow: the restart notice. When reading the USB disk goes wrong, Corvina shows a fixed
// picture above everything else and, two seconds later, asks the microcontroller to restart the
// head unit. One object exists for the whole run; only its first ShowRestartNotice shows a window.
#pragma once

#include <windows.h>

#include "corvina/app/window_base.h"
#include "corvina/device/mcu_channel.h"

// The notice's picture in Corvina's own resources, its place and the restart request's delay.
inline constexpr UINT NOTICE_BITMAP_ID = 183;
inline constexpr RECT NOTICE_RECT = {170, 100, 740, 383};
inline constexpr UINT_PTR TIMER_RESTART_REQUEST = 9898;
inline constexpr UINT RESTART_REQUEST_DELAY = 2000;

class MessageBoxWindow : public WindowBase {
public:
    // No window yet. The channel is the process's MCU channel, which is constructed after this
    // object; it is first used by the restart request.
    explicit MessageBoxWindow(McuChannel* mcuChannel);

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // Shows the notice topmost over (170, 100)-(740, 383) and starts the restart request's timer.
    // FALSE when the window cannot be made, as for every call after the first of a run: the class
    // is registered with the window and stays registered.
    BOOL ShowRestartNotice(HINSTANCE instance);

    HBITMAP noticeBitmap;

private:
    void OnPaint();

    McuChannel* mcu;
};
