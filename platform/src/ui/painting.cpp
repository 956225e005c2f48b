// Invalidation and painting: update areas, WM_PAINT, BeginPaint/EndPaint and window DCs.
#include "gdi/device_context.h"
#include "window_manager.h"

using namespace platform;
using namespace platform::ui;

namespace {

Region ClientArea(Window* w, const RECT* rect) {
    const Rect client{0, 0, w->rect.Width(), w->rect.Height()};
    if (rect == nullptr) {
        return Region(client);
    }
    return Region(Rect{rect->left, rect->top, rect->right, rect->bottom}.Intersect(client));
}

} // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    // A null hwnd invalidates every top-level window in the manager, each with the same rect in
    // its own coordinates. It returns TRUE even when there is none.
    if (hwnd == nullptr) {
        for (auto& [value, w] : manager.Windows()) {
            if (w->TopLevel()) {
                manager.Invalidate(w.get(), ClientArea(w.get(), rect), erase != FALSE);
            }
        }
        return TRUE;
    }
    Window* w = manager.Require(hwnd, WindowManager::Accept::Dying);
    if (w == nullptr) {
        return FALSE;
    }
    manager.Invalidate(w, ClientArea(w, rect), erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    Window* w = manager.Require(hwnd, WindowManager::Accept::Dying);
    if (w == nullptr) {
        return FALSE;
    }
    // Once nothing is left to paint, a pending erase is dropped too, so a later invalidation
    // without erase does not erase.
    w->invalid = w->invalid.Subtract(ClientArea(w, rect));
    if (w->invalid.Empty()) {
        w->erase = false;
    }
    return TRUE;
}

// The lock is released at the end of this scope, before the send. The window procedure runs under
// SendMessageW, or another thread must answer it, and either may call functions here that take the
// same manager lock.
BOOL UpdateWindow(HWND hwnd) {
    {
        auto& manager = WindowManager::Get();
        std::lock_guard lock(manager.Mutex());
        Window* w = manager.Require(hwnd, WindowManager::Accept::Dying);
        if (w == nullptr) {
            return FALSE;
        }
        // A window with nothing to paint, or one that is not seen, gets no WM_PAINT, but the call
        // still succeeds.
        if (w->invalid.Empty() || !manager.Visible(w)) {
            return TRUE;
        }
    }
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

// The update area is taken (validated) here; the DC may draw only there, and only where the
// window is seen.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    HDC hdc = nullptr;
    bool erase = false;
    HBRUSH background = nullptr;
    Rect bounds;
    {
        auto& manager = WindowManager::Get();
        std::lock_guard lock(manager.Mutex());
        if (paint == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        Window* w = manager.Require(hwnd, WindowManager::Accept::Dying);
        if (w == nullptr) {
            return nullptr;
        }
        // Taking the update area and the erase flag with exchange validates the window.
        // PaintCandidate produces no further WM_PAINT for it until it is invalidated again.
        const Region update = std::exchange(w->invalid, Region());
        erase = std::exchange(w->erase, false);
        background = w->windowClass ? w->windowClass->background : nullptr;
        DrawTarget target = manager.TargetOf(w);
        // The update area is in window coordinates, so it is moved by the target origin before
        // clipping. For example, origin (10,20) and update {0,0,5,5} give {10,20,15,25}.
        target.clip = target.clip.Intersect(update.Offset(target.originX, target.originY));
        hdc = gdi::CreateWindowDC(target.surface, target.clip, target.originX, target.originY,
                                  w->handle, target.topLevel);
        // rcPaint stays in window coordinates, as the bounds of the update area before the offset.
        bounds = update.Bounds();
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = hdc;
    paint->rcPaint = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom};
    // Only a class with a background brush has its background erased.
    if (erase && background != nullptr) {
        // A nonzero answer to WM_ERASEBKGND means the background was erased, so fErase becomes
        // FALSE. It is sent after the lock is released.
        erase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
    }
    paint->fErase = erase ? TRUE : FALSE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr) {
        return FALSE;
    }
    return gdi::ReleaseWindowDC(hwnd, paint->hdc) ? TRUE : FALSE;
}

// This DC is clipped only to the window's visible target, not to an update area, and it validates
// nothing. It is given back with ReleaseDC.
HDC GetDC(HWND hwnd) {
    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    Window* w = manager.Require(hwnd, WindowManager::Accept::Dying);
    if (w == nullptr) {
        return nullptr;
    }
    const DrawTarget target = manager.TargetOf(w);
    return gdi::CreateWindowDC(target.surface, target.clip, target.originX, target.originY,
                               w->handle, target.topLevel);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    return gdi::ReleaseWindowDC(hwnd, hdc) ? 1 : 0;
}
