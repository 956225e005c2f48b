// SetTimer and KillTimer: timers belong to the queue of the window's thread and run on the
// platform clock.
#include "window_manager.h"

using namespace platform;
using namespace platform::ui;

namespace {

// The queue that holds a window's timers: only the window's own thread may use them.
std::shared_ptr<ThreadQueue> QueueFor(HWND hwnd) {
    if (hwnd == nullptr) {
        return ThreadQueue::Current();
    }
    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    Window* w = manager.Require(hwnd);
    if (w == nullptr) {
        return nullptr;
    }
    if (w->queue->Owner() != std::this_thread::get_id()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return nullptr;
    }
    return w->queue;
}

HWND Canonical(HWND hwnd) {
    return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hwnd) & ~uintptr_t(3));
}

} // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC proc) {
    auto queue = QueueFor(hwnd);
    if (!queue) {
        return 0;
    }
    return queue->SetTimer(Canonical(hwnd), id, milliseconds, proc);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto queue = QueueFor(hwnd);
    if (!queue) {
        return FALSE;
    }
    return queue->KillTimer(Canonical(hwnd), id) ? TRUE : FALSE;
}
