// Window properties, visibility, placement, z-order, shape, focus and searches.
#include <algorithm>
#include <optional>
#include <vector>

#include "display_backend.h"
#include "gdi/gdi_objects.h"
#include "window_manager.h"

using namespace platform;
using namespace platform::ui;

namespace {

WindowManager& Manager() {
    return WindowManager::Get();
}

// A top-level window's band and order belong to the display, while a child is reordered in its
// parent's list, where the front is the top.
void Restack(Window* w, HWND insertAfter) {
    auto& manager = Manager();
    if (w->TopLevel()) {
        if (insertAfter == HWND_TOPMOST) {
            // The flag is kept in step with the band so that NotifyTopLevel later reports the same
            // band.
            w->exStyle |= WS_EX_TOPMOST;
        } else if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) {
            w->exStyle &= ~DWORD(WS_EX_TOPMOST);
        }
        Display().Restack(w->handle, insertAfter);
        return;
    }
    Window* parent = manager.Find(w->parent);
    if (parent == nullptr) {
        return;
    }
    auto& siblings = parent->children;
    std::erase(siblings, w->handle);
    // HWND_BOTTOM sends the child to the back, a sibling handle places it just below that sibling,
    // and anything else, including HWND_TOP and HWND_TOPMOST, brings it to the front.
    if (insertAfter == HWND_BOTTOM) {
        siblings.push_back(w->handle);
    } else if (auto it = std::find(siblings.begin(), siblings.end(), insertAfter);
               it != siblings.end()) {
        siblings.insert(it + 1, w->handle);
    } else {
        siblings.insert(siblings.begin(), w->handle);
    }
    // Whatever now lies above or below it draws its part again.
    manager.ExposeCoverage(w);
}

} // namespace

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    std::lock_guard lock(Manager().Mutex());
    // A window that is being destroyed is refused.
    Window* w = Manager().Require(hwnd);
    if (w == nullptr) {
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
    case GWL_USERDATA:
        previous = std::exchange(w->userData, value);
        break;
    case GWL_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_STYLE:
        // The style is only stored: showing, hiding and display updates happen only through
        // ShowWindow and the other calls.
        previous = LONG_PTR(std::exchange(w->style, DWORD(value)));
        break;
    case GWL_EXSTYLE:
        previous = LONG_PTR(std::exchange(w->exStyle, DWORD(value)));
        break;
    case GWL_ID:
        // GWL_ID reads and writes the menu field.
        previous =
            reinterpret_cast<LONG_PTR>(std::exchange(w->menu, reinterpret_cast<HMENU>(value)));
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The error is cleared so a caller can tell a previous value of 0 from a failure.
    SetLastError(ERROR_SUCCESS);
    return previous;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    std::lock_guard lock(Manager().Mutex());
    // A window whose destruction has begun is still accepted, so its WM_DESTROY handler can read
    // its data.
    Window* w = Manager().Require(hwnd, WindowManager::Accept::Dying);
    if (w == nullptr) {
        return 0;
    }
    switch (index) {
    case GWL_USERDATA:
        return w->userData;
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE:
        return LONG_PTR(w->style);
    case GWL_EXSTYLE:
        return LONG_PTR(w->exStyle);
    case GWL_ID:
        return reinterpret_cast<LONG_PTR>(w->menu);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// The LONG slots are the low halves of the pointer-sized ones, as a 64-bit Windows keeps them.
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    // The cast keeps only the low 32 bits of the pointer-sized value, both going in and coming
    // back.
    return LONG(SetWindowLongPtrW(hwnd, index, value));
}

LONG GetWindowLongW(HWND hwnd, int index) {
    return LONG(GetWindowLongPtrW(hwnd, index));
}

BOOL IsWindow(HWND hwnd) {
    if (hwnd == nullptr) {
        return FALSE;
    }
    {
        std::lock_guard lock(Manager().Mutex());
        // Find includes windows that are being destroyed; handles of other programs are answered
        // by the display.
        if (Manager().Find(hwnd) != nullptr) {
            return TRUE;
        }
    }
    return Display().IsRemoteWindow(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    {
        std::lock_guard lock(Manager().Mutex());
        if (Window* w = Manager().Find(hwnd)) {
            // A local window counts as visible only when it and every ancestor are shown.
            return Manager().Visible(w) ? TRUE : FALSE;
        }
    }
    return hwnd != nullptr && Display().IsRemoteWindowVisible(hwnd) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    auto& manager = Manager();
    std::lock_guard lock(manager.Mutex());
    Window* w = Manager().Require(hwnd);
    if (w == nullptr) {
        // A handle that is not a live local window is handed to the display as a window of another
        // program.
        return hwnd != nullptr && Display().ShowRemoteWindow(hwnd, command) ? TRUE : FALSE;
    }
    const bool wasShown = w->Shown();
    // Every command other than SW_HIDE and SW_MINIMIZE shows the window.
    const bool show = command != SW_HIDE && command != SW_MINIMIZE;
    if (show == wasShown) {
        return wasShown ? TRUE : FALSE;
    }
    if (show) {
        // The bit is set before Expose, because Expose does nothing for a hidden window.
        w->style |= WS_VISIBLE;
        if (!w->TopLevel()) {
            manager.Expose(w, Region(Rect{0, 0, w->rect.Width(), w->rect.Height()}));
        }
    } else {
        if (!w->TopLevel()) {
            // The covered area is exposed before the bit is cleared, because Coverage is empty for
            // a hidden window.
            manager.ExposeCoverage(w);
        }
        w->style &= ~DWORD(WS_VISIBLE);
    }
    if (w->TopLevel()) {
        manager.NotifyTopLevel(w);
        if (show && w->queue) {
            w->queue->Wake(); // a paint that waited for the window to be seen
        }
    }
    // Returns whether the window was shown before the call.
    return wasShown ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    auto& manager = Manager();
    std::lock_guard lock(manager.Mutex());
    Window* w = Manager().Require(hwnd);
    if (w == nullptr) {
        if (hwnd == nullptr || (flags & SWP_NOZORDER) != 0) {
            return FALSE;
        }
        // Another program's window can only be restacked; its position and size are ignored.
        return Display().Restack(hwnd, insertAfter) ? TRUE : FALSE;
    }
    Rect rect = w->rect;
    if ((flags & SWP_NOMOVE) == 0) {
        // A move keeps the current size.
        rect = Rect{x, y, x + rect.Width(), y + rect.Height()};
    }
    if ((flags & SWP_NOSIZE) == 0) {
        // A negative width or height is clamped to zero.
        rect.right = rect.left + std::max(width, 0);
        rect.bottom = rect.top + std::max(height, 0);
    }
    if (rect != w->rect) {
        const bool resized = rect.Width() != w->rect.Width() || rect.Height() != w->rect.Height();
        if (!w->TopLevel()) {
            // The parent is exposed under the old rectangle before the rectangle changes.
            manager.ExposeCoverage(w);
        }
        w->rect = rect;
        std::shared_ptr<Surface> surface;
        // A resized top-level window gets a new surface, while one that is only moved keeps its
        // surface and is not invalidated.
        if (w->TopLevel() && resized) {
            surface = Display().AllocateSurface(w->handle, rect.Width(), rect.Height());
            w->surface = surface;
        }
        if (resized || !w->TopLevel()) {
            manager.Expose(w, Region(Rect{0, 0, rect.Width(), rect.Height()}));
        }
        if (w->TopLevel()) {
            manager.NotifyTopLevel(w, surface);
        }
    }
    if ((flags & SWP_NOZORDER) == 0) {
        // A null insertAfter here is HWND_TOP, so it raises the window; MoveWindow avoids this by
        // passing SWP_NOZORDER.
        Restack(w, insertAfter);
        if (w->TopLevel()) {
            manager.NotifyTopLevel(w);
        }
    }
    if ((flags & SWP_SHOWWINDOW) != 0) {
        // The show and hide flags are applied last; the recursive lock lets ShowWindow take the
        // mutex again.
        ShowWindow(hwnd, SW_SHOW);
    } else if ((flags & SWP_HIDEWINDOW) != 0) {
        ShowWindow(hwnd, SW_HIDE);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER);
}

BOOL SetForegroundWindow(HWND hwnd) {
    // The low bit asks for the window's last active popup too; our windows have none.
    hwnd = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hwnd) & ~uintptr_t(3));
    auto& manager = Manager();
    std::lock_guard lock(manager.Mutex());
    // A child is resolved to its top-level window, so the foreground is always a top-level handle.
    Window* w = manager.TopLevelOf(manager.Require(hwnd));
    if (w == nullptr) {
        return hwnd != nullptr && Display().Restack(hwnd, HWND_TOP) ? TRUE : FALSE;
    }
    manager.foreground = w->handle;
    Display().Restack(w->handle, HWND_TOP);
    return TRUE;
}

HWND GetForegroundWindow() {
    std::lock_guard lock(Manager().Mutex());
    return Manager().foreground;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    // A class given as an atom finds nothing.
    if (className != nullptr && IS_INTRESOURCE(className)) {
        return nullptr;
    }
    std::optional<std::u16string_view> wantedClass;
    std::optional<std::u16string_view> wantedTitle;
    if (className != nullptr) {
        wantedClass = className;
    }
    if (windowName != nullptr) {
        wantedTitle = windowName;
    }
    {
        std::lock_guard lock(Manager().Mutex());
        // The wanted name is folded once, and each window's class name is folded as it is
        // compared.
        const auto folded = wantedClass ? FoldName(*wantedClass) : std::u16string();
        // The table is keyed by handle value, so the oldest matching local top-level window is
        // found first; children and dying windows are skipped.
        for (auto& [value, w] : Manager().Windows()) {
            if (!w->TopLevel() || w->destroying) {
                continue;
            }
            if (wantedClass && FoldName(w->windowClass->name) != folded) {
                continue;
            }
            if (wantedTitle && w->title != *wantedTitle) {
                continue;
            }
            return w->handle;
        }
    }
    return Display().FindRemoteWindow(wantedClass, wantedTitle);
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
    if (callback == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A snapshot first: the callback may create, destroy or post to windows.
    std::vector<HWND> windows;
    {
        std::lock_guard lock(Manager().Mutex());
        for (auto& [value, w] : Manager().Windows()) {
            if (w->TopLevel() && !w->destroying) {
                windows.push_back(w->handle);
            }
        }
    }
    // Other programs' windows come after the local ones, in the order the display lists them.
    for (const RemoteWindow& remote : Display().RemoteWindows()) {
        windows.push_back(remote.hwnd);
    }
    for (HWND hwnd : windows) {
        if (!callback(hwnd, lParam)) {
            break;
        }
    }
    // Returns TRUE even when the callback stops the walk early.
    return TRUE;
}

namespace {

// A window of another program as the display lists it now.
std::optional<RemoteWindow> FindRemote(HWND hwnd) {
    for (RemoteWindow& remote : Display().RemoteWindows()) {
        if (remote.hwnd == hwnd) {
            return std::move(remote);
        }
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return std::nullopt;
}

} // namespace

int GetClassNameW(HWND hwnd, LPWSTR className, int capacity) {
    if (className == nullptr || capacity <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name;
    {
        std::lock_guard lock(Manager().Mutex());
        if (const Window* w = Manager().Find(hwnd); w != nullptr) {
            name = w->windowClass->name;
        }
    }
    // RegisterClassW refuses empty names, so an empty name here means the handle is not a local
    // window.
    if (name.empty()) {
        const auto remote = FindRemote(hwnd);
        if (!remote) {
            return 0;
        }
        name = remote->className;
    }
    // The name is cut to capacity - 1 characters; for example, "Button" with a capacity of 4 gives
    // "But" and returns 3.
    const size_t n = std::min(name.size(), size_t(capacity - 1));
    name.copy(className, n);
    className[n] = 0;
    return int(n);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    {
        std::lock_guard lock(Manager().Mutex());
        if (const Window* w = Manager().Find(hwnd); w != nullptr) {
            if (processId != nullptr) {
                *processId = GetCurrentProcessId();
            }
            // A local window without a queue reports thread 0.
            return w->queue != nullptr ? w->queue->OwnerThreadId() : 0;
        }
    }
    const auto remote = FindRemote(hwnd);
    if (!remote) {
        return 0;
    }
    if (processId != nullptr) {
        *processId = remote->processId;
    }
    // On Linux a program's first thread has the program's id.
    return remote->processId;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard lock(Manager().Mutex());
    Window* w = Manager().Find(hwnd);
    // Returns null for a top-level window and for an unknown handle, without setting an error.
    return w != nullptr ? w->parent : nullptr;
}

int SetWindowRgn(HWND hwnd, HRGN region, BOOL) {
    auto& manager = Manager();
    std::lock_guard lock(manager.Mutex());
    Window* w = Manager().Require(hwnd);
    if (w == nullptr) {
        return 0;
    }
    std::optional<Region> shape;
    // A null region removes the shape, so the window covers its whole rectangle again.
    if (region != nullptr) {
        shape = gdi::RegionOf(region);
        if (!shape) {
            // A handle that is not a region fails and leaves the window unchanged.
            return 0;
        }
    }
    if (!w->TopLevel()) {
        manager.ExposeCoverage(w); // the parent draws what the old shape hid or showed
    }
    // The window owns the region from now on, as on the platform: it deletes the one it held.
    // Handles are never reused, so a program that still deletes it meets a refusal, nothing else.
    HRGN previous = std::exchange(w->shapeHandle, region);
    w->shape = std::move(shape);
    if (w->TopLevel()) {
        manager.NotifyTopLevel(w);
    } else {
        manager.Expose(w, Region(Rect{0, 0, w->rect.Width(), w->rect.Height()}));
    }
    // Setting the same handle again leaves it undeleted.
    if (previous != nullptr && previous != region) {
        DeleteObject(previous);
    }
    return 1;
}

HWND SetFocus(HWND hwnd) {
    HWND previous = nullptr;
    {
        std::lock_guard lock(Manager().Mutex());
        // A null handle clears the focus; any other handle must name a live local window.
        if (hwnd != nullptr && Manager().Require(hwnd) == nullptr) {
            return nullptr;
        }
        previous = std::exchange(Manager().focus, hwnd);
    }
    // Re-focusing the same window sends no messages.
    if (previous == hwnd) {
        return previous;
    }
    if (previous != nullptr) {
        // The messages are sent after the lock is released, and each one carries the other
        // window's handle.
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    if (hwnd != nullptr) {
        SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

HWND GetFocus() {
    std::lock_guard lock(Manager().Mutex());
    return Manager().focus;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    std::lock_guard lock(Manager().Mutex());
    Window* w = Manager().Require(hwnd);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, w->rect.Width(), w->rect.Height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    std::lock_guard lock(Manager().Mutex());
    Window* w = Manager().Require(hwnd);
    if (w == nullptr || rect == nullptr) {
        return FALSE;
    }
    // The rectangle is in screen coordinates, found by walking up to the top-level window.
    const auto [x, y] = Manager().OriginOnScreen(w);
    *rect = RECT{x, y, x + w->rect.Width(), y + w->rect.Height()};
    return TRUE;
}

int GetWindowTextW(HWND hwnd, LPWSTR text, int capacity) {
    std::lock_guard lock(Manager().Mutex());
    Window* w = Manager().Require(hwnd);
    if (w == nullptr || text == nullptr || capacity <= 0) {
        return 0;
    }
    // The title is cut to capacity - 1 characters, and the returned count excludes the terminator.
    const int count = std::min<int>(int(w->title.size()), capacity - 1);
    std::copy_n(w->title.begin(), count, text);
    text[count] = 0;
    return count;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    std::lock_guard lock(Manager().Mutex());
    Window* w = Manager().Require(hwnd);
    if (w == nullptr) {
        return FALSE;
    }
    w->title = text != nullptr ? text : u"";
    // Only a top-level title is passed on to the display.
    if (w->TopLevel()) {
        Manager().NotifyTopLevel(w);
    }
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    std::lock_guard lock(Manager().Mutex());
    Window* w = Manager().Require(hwnd);
    if (w == nullptr || point == nullptr) {
        return FALSE;
    }
    // For example, a window at (100, 50) on the screen turns the point (130, 70) into (30, 20).
    const auto [x, y] = Manager().OriginOnScreen(w);
    point->x -= x;
    point->y -= y;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    std::lock_guard lock(Manager().Mutex());
    Window* w = Manager().Require(hwnd);
    if (w == nullptr || point == nullptr) {
        return FALSE;
    }
    // This is the reverse of ScreenToClient: the window's screen origin is added to the point.
    const auto [x, y] = Manager().OriginOnScreen(w);
    point->x += x;
    point->y += y;
    return TRUE;
}
