// Test support: pumping on the virtual clock, pen input at screen points, the composed screen.
#include "platform/ui_test.h"

#include "message_source.h"
#include "standalone_display.h"
#include "window_manager.h"

namespace platform::ui {

namespace {

// Null when the display is not a StandaloneDisplay; the pen, screen and z-order helpers below then
// do nothing or return empty.
StandaloneDisplay* Standalone() {
    return dynamic_cast<StandaloneDisplay*>(&Display());
}

} // namespace

// Dispatches every message NextMessage yields, then jumps the virtual clock to the next timer if
// it falls within span, else to the end. With now 0, span 100 and one timer due 30 of period 50:
// advance to 30, dispatch, due 80, advance, dispatch, due 130 > 100, advance to 100.
PumpResult PumpFor(clock::Millis span) {
    PumpResult result;
    const clock::Millis end = clock::Now() + span;
    const auto queue = ThreadQueue::Current();
    for (;;) {
        MSG message{};
        while (NextMessage(message, nullptr, 0, 0, true, false)) {
            if (message.message == WM_QUIT) {
                result.quit = true;
                result.exitCode = int(message.wParam);
                // WM_QUIT returns early, leaving the clock where it is.
                return result;
            }
            DispatchMessageW(&message);
            ++result.dispatched;
        }
        const clock::Millis next = queue->NextTimerDue();
        const clock::Millis now = clock::Now();
        if (next == clock::kForever || next > end) {
            if (end > now) {
                clock::Advance(end - now);
            }
            return result;
        }
        // A timer that is already due just gets another pumping pass without moving the clock.
        if (next > now) {
            clock::Advance(next - now);
        }
    }
}

void PenDown(int x, int y) {
    if (auto* display = Standalone()) {
        display->Pen(x, y, true);
    }
}

void PenUp(int x, int y) {
    if (auto* display = Standalone()) {
        display->Pen(x, y, false);
    }
}

void Tap(int x, int y) {
    PenDown(x, y);
    PenUp(x, y);
}

Surface ReadScreen() {
    if (auto* display = Standalone()) {
        return display->Screen();
    }
    return {};
}

std::vector<HWND> TopLevelZOrder() {
    if (auto* display = Standalone()) {
        return display->ZOrder();
    }
    return {};
}

// Only the calling thread's top-level windows go. Handles are collected under the manager's mutex
// and destroyed after it is released. The display is reset only when no top-level window remains,
// so other threads' windows keep the screen.
void ResetWindows() {
    auto& manager = WindowManager::Get();
    const auto queue = ThreadQueue::Current();
    std::vector<HWND> mine;
    {
        std::lock_guard lock(manager.Mutex());
        for (auto& [value, w] : manager.Windows()) {
            if (w->TopLevel() && w->queue == queue) {
                mine.push_back(w->handle);
            }
        }
    }
    for (HWND hwnd : mine) {
        DestroyWindow(hwnd);
    }
    ReleaseCapture();
    {
        std::lock_guard lock(manager.Mutex());
        manager.Classes().clear();
        manager.focus = nullptr;
        manager.foreground = nullptr;
    }
    queue->Clear();
    if (auto* display = Standalone()) {
        if (display->ZOrder().empty()) {
            display->Reset();
        }
    }
}

} // namespace platform::ui
