// Pen capture and pen input: WM_LBUTTONDOWN / WM_LBUTTONUP to the window under the pen, or to
// the window that captured it, in that window's client coordinates.
#include "display_backend.h"
#include "window_manager.h"

using namespace platform;
using namespace platform::ui;

// The capture is stored as the window's own handle. The display is told the top-level window that
// holds it, so the pen goes there wherever it is pressed. A handle that is not live changes
// nothing and returns null.
HWND SetCapture(HWND hwnd) {
    HWND previous = nullptr;
    {
        auto& manager = WindowManager::Get();
        std::lock_guard lock(manager.Mutex());
        Window* w = manager.FindLive(hwnd);
        if (w == nullptr) {
            return nullptr;
        }
        previous = std::exchange(manager.capture, w->handle);
        Display().CapturePen(manager.TopLevelOf(w)->handle);
        hwnd = w->handle;
    }
    // WM_CAPTURECHANGED goes out after the lock is released, with the new capture in lParam. It is
    // not sent when the same window captures again.
    if (previous != nullptr && previous != hwnd) {
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return previous;
}

BOOL ReleaseCapture() {
    HWND previous = nullptr;
    {
        auto& manager = WindowManager::Get();
        std::lock_guard lock(manager.Mutex());
        previous = std::exchange(manager.capture, nullptr);
        // The display is released only when something held the capture. ReleaseCapture returns
        // TRUE either way.
        if (previous != nullptr) {
            Display().ReleasePen();
        }
    }
    if (previous != nullptr) {
        SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    return manager.capture;
}

namespace platform::ui {

void DeliverPen(HWND topLevel, int x, int y, bool down) {
    auto& manager = WindowManager::Get();
    std::shared_ptr<ThreadQueue> queue;
    MSG message{};
    {
        std::lock_guard lock(manager.Mutex());
        Window* top = manager.FindLive(topLevel);
        if (top == nullptr || !top->TopLevel()) {
            return;
        }
        // x and y are in top-level window coordinates. They become screen coordinates here, then
        // target client coordinates through OriginOnScreen. For example, a top-level window at
        // (100,50) and a pen at (10,20) give screen (110,70); a child with origin (105,60) gets
        // lParam (5,10).
        const int screenX = top->rect.left + x;
        const int screenY = top->rect.top + y;
        // A capture skips both the disabled check and the hit test. The captured window gets the
        // message even when it lies in another top-level window.
        Window* target = manager.Find(manager.capture);
        if (target == nullptr) {
            if ((top->style & WS_DISABLED) != 0) {
                return;
            }
            target = manager.HitTest(top, x, y);
        }
        const auto [originX, originY] = manager.OriginOnScreen(target);
        message.hwnd = target->handle;
        message.message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        message.wParam = down ? MK_LBUTTON : 0;
        message.lParam = MAKELPARAM(screenX - originX, screenY - originY);
        message.time = GetTickCount();
        message.pt = POINT{screenX, screenY};
        queue = target->queue;
    }
    // The queue is read under the lock, and the input is posted after the lock is released.
    if (queue) {
        queue->PostInput(message);
    }
}

} // namespace platform::ui
