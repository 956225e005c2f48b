// CreateWindowExW, DestroyWindow and the default window procedure.
#include <algorithm>
#include <mutex>

#include "display_backend.h"
#include "platform/idle_work.h"
#include "platform/text.h"
#include "platform/screen.h"
#include "window_manager.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Makes a created window visible, as WS_VISIBLE asks, once WM_CREATE has been answered.
void ShowCreated(HWND hwnd) {
    // FindLive skips a window whose destruction has begun, so a window destroyed during its
    // WM_CREATE is never shown.
    auto& manager = WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    Window* w = manager.FindLive(hwnd);
    if (w == nullptr) {
        return;
    }
    w->style |= WS_VISIBLE;
    // The whole client area is exposed in window coordinates, so the window and each shown child
    // under it are marked for a full repaint with erase.
    manager.Expose(w, Region(Rect{0, 0, w->rect.Width(), w->rect.Height()}));
    if (w->TopLevel()) {
        manager.NotifyTopLevel(w);
    }
}

// Takes a window out of every table once its WM_DESTROY has been answered.
void Unlink(HWND hwnd) {
    // The handles are gathered under the lock, and the display, queue and region calls are made
    // after it is released.
    HRGN shape = nullptr;
    std::shared_ptr<ThreadQueue> queue;
    bool topLevel = false;
    {
        auto& manager = WindowManager::Get();
        std::lock_guard lock(manager.Mutex());
        Window* w = manager.Find(hwnd);
        if (w == nullptr) {
            return;
        }
        if (Window* parent = manager.Find(w->parent)) {
            // Once it is gone from the parent's child list, the window drops out of that parent's
            // hit tests, visible-region cuts and exposes.
            std::erase(parent->children, hwnd);
        }
        if (manager.capture == hwnd) {
            manager.capture = nullptr;
            Display().ReleasePen();
        }
        if (manager.focus == hwnd) {
            manager.focus = nullptr;
        }
        if (manager.foreground == hwnd) {
            manager.foreground = nullptr;
        }
        topLevel = w->TopLevel();
        shape = w->shapeHandle;
        queue = w->queue;
        // The returned unique_ptr is discarded, so the Window is freed here and w must not be used
        // after this line.
        manager.Remove(hwnd);
    }
    if (topLevel) {
        Display().TopLevelDestroyed(hwnd);
    }
    if (queue) {
        queue->ForgetWindow(hwnd);
    }
    if (shape != nullptr) {
        DeleteObject(shape);
    }
}

} // namespace

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID parameter) {
    if (className == nullptr || IS_INTRESOURCE(className)) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto& manager = WindowManager::Get();
    HWND hwnd = nullptr;
    WNDPROC proc = nullptr;
    {
        std::lock_guard lock(manager.Mutex());
        auto it = manager.Classes().find(FoldName(className));
        if (it == manager.Classes().end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window* parentWindow = nullptr;
        // A parent is used only with WS_CHILD; any other window is top-level and its parent
        // argument is ignored. Require refuses a parent that is being destroyed.
        if ((style & WS_CHILD) != 0) {
            parentWindow = manager.Require(parent);
            if (parentWindow == nullptr) {
                return nullptr;
            }
        }
        const bool topLevel = parentWindow == nullptr;
        // A default x also resets y, whatever y was given.
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = 0;
        }
        if (width == CW_USEDEFAULT) {
            // A default size makes a top-level window fill the screen, while a child gets zero
            // width and height.
            width = topLevel ? kScreenWidth : 0;
            height = topLevel ? kScreenHeight : 0;
        }
        auto w = std::make_unique<Window>();
        hwnd = manager.NewHandle();
        w->handle = hwnd;
        w->windowClass = it->second;
        w->proc = it->second->proc;
        w->title = windowName != nullptr ? windowName : u"";
        w->parent = topLevel ? nullptr : parentWindow->handle;
        // A negative size is clamped to zero; for example, x = 10 with width = -5 gives left =
        // right = 10.
        w->rect = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
        // Shown only once WM_CREATE has been answered.
        w->style = style & ~DWORD(WS_VISIBLE);
        w->exStyle = exStyle;
        w->menu = menu;
        w->instance = instance;
        w->queue = ThreadQueue::Current();
        // The whole client area starts invalid and needing an erase, so the first paint covers
        // everything.
        w->invalid = Region(Rect{0, 0, w->rect.Width(), w->rect.Height()});
        w->erase = true;
        proc = w->proc;
        std::shared_ptr<Surface> surface;
        if (topLevel) {
            // Only top-level windows own a surface; children draw into their top-level window's
            // surface through TargetOf.
            surface = Display().AllocateSurface(hwnd, w->rect.Width(), w->rect.Height());
            w->surface = surface;
        } else {
            auto& siblings = parentWindow->children;
            // A new child goes to the front of its parent's list, which makes it the topmost
            // sibling.
            siblings.insert(siblings.begin(), hwnd);
        }
        // The display info is filled in before Insert takes ownership of w.
        TopLevelInfo info;
        if (topLevel) {
            info = TopLevelInfo{hwnd,        it->second->name,
                                w->title,    w->rect,
                                false,       (exStyle & WS_EX_TOPMOST) != 0,
                                std::nullopt};
        }
        manager.Insert(std::move(w));
        if (topLevel) {
            Display().TopLevelCreated(info, surface);
        }
    }
    // A program with a window is about to draw text: the text engine is made ready in the
    // thread's next pause (a program that waits in its WM_CREATE, as Corvina does for the USB
    // disk, then pays nothing for it on its first paint).
    static std::once_flag textEngine;
    // Only the first window created in the process schedules the warm-up.
    std::call_once(textEngine, [] { DeferUntilIdle(text::WarmUp); });

    // CREATESTRUCTW lives on this stack frame, so its pointer is valid only during the two calls
    // below.
    CREATESTRUCTW create{parameter, instance, menu,        parent,     height,    width,
                         y,         x,        LONG(style), windowName, className, exStyle};
    const auto createParam = reinterpret_cast<LPARAM>(&create);
    // WM_NCCREATE goes to the class procedure captured above, while WM_CREATE goes through
    // CallWindow, which reads the window's current procedure, so a procedure replaced during
    // WM_NCCREATE receives WM_CREATE.
    if (CallProc(proc, hwnd, WM_NCCREATE, 0, createParam) == 0 ||
        CallWindow(hwnd, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(hwnd)) {
        return nullptr; // destroyed by its own WM_CREATE
    }
    // The caller's own style argument is tested here, because the stored style had WS_VISIBLE
    // removed.
    if ((style & WS_VISIBLE) != 0) {
        ShowCreated(hwnd);
    }
    return hwnd;
}

// Children are destroyed first (each gets its WM_DESTROY), then the window itself gets its
// WM_DESTROY, so a window's handler can still reach its parent but no longer its children.
BOOL DestroyWindow(HWND hwnd) {
    auto& manager = WindowManager::Get();
    std::vector<HWND> children;
    {
        std::lock_guard lock(manager.Mutex());
        // Require accepts only live windows, so a second DestroyWindow on a window already being
        // destroyed fails with ERROR_INVALID_WINDOW_HANDLE instead of running again.
        Window* w = manager.Require(hwnd);
        if (w == nullptr) {
            return FALSE;
        }
        // Only the window's thread destroys it, unless that thread has ended and left it behind.
        if (w->queue && w->queue->Owner() != std::this_thread::get_id() && w->queue->Alive()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Find ignores the low two bits of a handle, so hwnd is reset to the stored handle before
        // it is passed on.
        hwnd = w->handle;
        // The flag is set first, so FindLive, Require and the window searches treat the window as
        // gone while its children and its own WM_DESTROY run.
        w->destroying = true;
        // A shown window is hidden first: the display is told about a top-level window, and the
        // parent repaints the area a child covered.
        if (w->Shown()) {
            w->style &= ~DWORD(WS_VISIBLE);
            if (w->TopLevel()) {
                manager.NotifyTopLevel(w);
            } else {
                manager.ExposeCoverage(w);
            }
        }
        // The children are copied because each child's Unlink removes it from this vector.
        children = w->children;
    }
    for (HWND child : children) {
        DestroyWindow(child);
    }
    // Each child has been unlinked by now, so the WM_DESTROY handler can no longer find it among
    // the window's children.
    CallWindow(hwnd, WM_DESTROY, 0, 0);
    Unlink(hwnd);
    return TRUE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null procedure falls through to DefWindowProcW.
    return CallProc(proc, hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        // Returning TRUE lets creation go on to WM_CREATE.
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // EndPaint is called only when BeginPaint returned a device context.
        if (BeginPaint(hwnd, &paint) != nullptr) {
            EndPaint(hwnd, &paint);
        }
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        {
            auto& manager = WindowManager::Get();
            std::lock_guard lock(manager.Mutex());
            // Only the brush is read under the lock; the fill happens after the lock is released.
            if (Window* w = manager.Find(hwnd); w != nullptr && w->windowClass) {
                brush = w->windowClass->background;
            }
        }
        if (brush == nullptr) {
            return 0;
        }
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        // Returns 1 when the background was filled and 0 when the class has no brush.
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT:
        // The text pointer comes from lParam, and the result is SetWindowTextW's success flag.
        return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    default:
        return 0;
    }
}
