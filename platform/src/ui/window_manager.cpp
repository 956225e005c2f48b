/*
 * Keeps the process's window and class tables in one instance that is never destroyed, with every
 * member guarded by one recursive mutex that callers take. Windows are looked up by handle value,
 * and the geometry helpers walk the parent chain through Find, adding each rectangle's offset on
 * the way up. Each child list runs from topmost to bottom, so visible regions subtract the
 * siblings earlier in a list and hit tests return the first match. Invalidation merges regions
 * into a window's invalid area and wakes the thread queue that owns it. Window procedures are read
 * under the lock and called after it is released.
 */
#include "window_manager.h"

#include <algorithm>

#include "display_backend.h"
#include "platform/unicode.h"

namespace platform::ui {

WindowManager& WindowManager::Get() {
    // Built on first use and never destroyed: windows may outlive static objects of the program.
    static WindowManager* manager = new WindowManager;
    return *manager;
}

std::u16string FoldName(std::u16string_view name) {
    return FoldString(name);
}

Window* WindowManager::Find(HWND hwnd) {
    // SetForegroundWindow's request bit and other low bits never name another window.
    const auto value = reinterpret_cast<uintptr_t>(hwnd) & ~uintptr_t(3);
    auto it = windows_.find(value);
    return it == windows_.end() ? nullptr : it->second.get();
}

Window* WindowManager::FindLive(HWND hwnd) {
    Window* w = Find(hwnd);
    return w == nullptr || w->destroying ? nullptr : w;
}

Window* WindowManager::Require(HWND hwnd, Accept accept) {
    // Accept::Dying is the only way to reach a window whose destruction has begun.
    Window* w = accept == Accept::Dying ? Find(hwnd) : FindLive(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    }
    return w;
}

Window* LocalWindow(HWND hwnd) {
    return WindowManager::Get().Find(hwnd);
}

HWND WindowManager::NewHandle() {
    // The process tag in the high half keeps handles unique among processes; the low two bits
    // stay clear.
    const uint64_t tag = Display().ProcessTag();
    // The serial starts at 0x40 and is shifted left by 2, so the first handle's low half is 0x100
    // and the next is 0x104; with a tag of 7 the first handle is 0x0000000700000100.
    const uint64_t value = (tag << 32) | ((nextSerial_++ << 2) & 0xFFFFFFFFu);
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

void WindowManager::Insert(std::unique_ptr<Window> window) {
    const auto key = reinterpret_cast<uintptr_t>(window->handle);
    // emplace never replaces an existing entry, so a window whose handle is already in the table
    // is not stored.
    windows_.emplace(key, std::move(window));
}

std::unique_ptr<Window> WindowManager::Remove(HWND hwnd) {
    // Unlike Find, Remove does not mask the low bits; the caller gets ownership of the window, or
    // null when the handle is unknown.
    auto it = windows_.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == windows_.end()) {
        return nullptr;
    }
    auto window = std::move(it->second);
    windows_.erase(it);
    return window;
}

Window* WindowManager::TopLevelOf(Window* w) {
    // Returns null when the parent chain breaks at a handle that is no longer in the table.
    while (w != nullptr && !w->TopLevel()) {
        w = Find(w->parent);
    }
    return w;
}

std::pair<int, int> WindowManager::OriginInTopLevel(Window* w) {
    int x = 0;
    int y = 0;
    // For example, a child at (10, 20) inside a child at (5, 5) of a top-level window ends up at
    // (15, 25).
    while (w != nullptr && !w->TopLevel()) {
        x += w->rect.left;
        y += w->rect.top;
        w = Find(w->parent);
    }
    return {x, y};
}

std::pair<int, int> WindowManager::OriginOnScreen(Window* w) {
    auto [x, y] = OriginInTopLevel(w);
    if (Window* top = TopLevelOf(w)) {
        x += top->rect.left;
        y += top->rect.top;
    }
    return {x, y};
}

bool WindowManager::Visible(Window* w) {
    while (w != nullptr) {
        // A single hidden ancestor makes the window invisible, and so does a parent chain that
        // breaks before it reaches a top-level window.
        if (!w->Shown()) {
            return false;
        }
        if (w->TopLevel()) {
            return true;
        }
        w = Find(w->parent);
    }
    return false;
}

Region WindowManager::Coverage(Window* w) {
    if (!w->Shown()) {
        return {};
    }
    if (!w->shape) {
        return Region(w->rect);
    }
    // The shape is in window coordinates, so it is shifted to the parent's client coordinates and
    // clipped to the window's rectangle.
    return w->shape->Offset(w->rect.left, w->rect.top).Intersect(w->rect);
}

Region WindowManager::VisibleRegion(Window* w) {
    if (!Visible(w)) {
        return {};
    }
    const Rect own{0, 0, w->rect.Width(), w->rect.Height()};
    // Built in w's window coordinates, then carried up through each ancestor.
    Region region = w->shape ? w->shape->Intersect(own) : Region(own);
    // Child rectangles are already in w's coordinates, so each child's coverage is cut out
    // directly.
    for (HWND childHandle : w->children) {
        if (Window* child = Find(childHandle)) {
            region = region.Subtract(Coverage(child));
        }
    }
    Window* current = w;
    while (!current->TopLevel()) {
        Window* parent = Find(current->parent);
        if (parent == nullptr) {
            return {};
        }
        region = region.Offset(current->rect.left, current->rect.top);
        for (HWND siblingHandle : parent->children) {
            // Only the siblings ahead of the current window in the list lie above it, so the scan
            // stops when it reaches it.
            if (siblingHandle == current->handle) {
                break;
            }
            if (Window* sibling = Find(siblingHandle)) {
                region = region.Subtract(Coverage(sibling));
            }
        }
        const Rect parentRect{0, 0, parent->rect.Width(), parent->rect.Height()};
        // Each ancestor also clips the region to its own client rectangle and to its shape, if it
        // has one.
        region = parent->shape ? region.Intersect(parent->shape->Intersect(parentRect))
                               : region.Intersect(parentRect);
        current = parent;
    }
    return region;
}

Window* WindowManager::HitTest(Window* w, int x, int y) {
    for (HWND childHandle : w->children) {
        Window* child = Find(childHandle);
        // Hidden and disabled children never take a hit, so the point falls through to whatever
        // lies below them.
        if (child == nullptr || !child->Shown() || (child->style & WS_DISABLED) != 0) {
            continue;
        }
        if (!Coverage(child).Contains(x, y)) {
            continue;
        }
        // The point is shifted into the child's coordinates before the search goes one level
        // deeper.
        return HitTest(child, x - child->rect.left, y - child->rect.top);
    }
    return w;
}

void WindowManager::Invalidate(Window* w, const Region& clientArea, bool erase) {
    // The area is clipped to the client rectangle; an area that lies entirely outside neither
    // marks the window nor wakes its thread.
    const Region area = clientArea.Intersect(Rect{0, 0, w->rect.Width(), w->rect.Height()});
    if (area.Empty()) {
        return;
    }
    w->invalid = w->invalid.Union(area);
    // A pending erase stays requested until something else clears it, even if later invalidations
    // pass false.
    w->erase = w->erase || erase;
    if (w->queue) {
        w->queue->Wake();
    }
}

void WindowManager::Expose(Window* w, const Region& clientArea) {
    if (!w->Shown()) {
        return;
    }
    Invalidate(w, clientArea, true);
    for (HWND childHandle : w->children) {
        Window* child = Find(childHandle);
        if (child == nullptr || !child->Shown()) {
            continue;
        }
        // The child's rectangle is in w's coordinates, so the overlap is shifted into the child's
        // own coordinates before the recursion.
        const Region under = clientArea.Intersect(child->rect);
        if (!under.Empty()) {
            Expose(child, under.Offset(-child->rect.left, -child->rect.top));
        }
    }
}

void WindowManager::ExposeCoverage(Window* child) {
    Window* parent = Find(child->parent);
    if (parent == nullptr) {
        return;
    }
    // The child's current rectangle is used, so callers call this before they move or hide a child
    // to expose the old area.
    Expose(parent, Region(child->rect));
}

void WindowManager::NotifyTopLevel(Window* w, std::shared_ptr<Surface> newSurface) {
    TopLevelInfo info;
    info.hwnd = w->handle;
    // A window without a class reports an empty class name.
    info.className = w->windowClass ? w->windowClass->name : std::u16string();
    info.title = w->title;
    info.rect = w->rect;
    info.visible = w->Shown();
    info.topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    info.shape = w->shape;
    Display().TopLevelChanged(info, std::move(newSurface));
}

DrawTarget WindowManager::TargetOf(Window* w) {
    DrawTarget target;
    Window* top = TopLevelOf(w);
    if (top == nullptr) {
        // A window with no top-level ancestor gets an empty target, with no surface and an empty
        // clip.
        return target;
    }
    target.surface = top->surface;
    target.topLevel = top->handle;
    std::tie(target.originX, target.originY) = OriginInTopLevel(w);
    // The clip is also bounded by the surface size; when the surface is null the clip is empty.
    target.clip = VisibleRegion(w).Intersect(Rect{0, 0, top->surface ? top->surface->Width() : 0,
                                                  top->surface ? top->surface->Height() : 0});
    return target;
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return proc(hwnd, message, wParam, lParam);
}

LRESULT CallWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        auto& manager = WindowManager::Get();
        std::lock_guard lock(manager.Mutex());
        // An unknown handle returns 0 without calling any procedure.
        Window* w = manager.Find(hwnd);
        if (w == nullptr) {
            return 0;
        }
        proc = w->proc;
    }
    return CallProc(proc, hwnd, message, wParam, lParam);
}

void ReportDamage(HWND topLevel, const Region& area) {
    // A null window or an empty area is not reported.
    if (topLevel != nullptr && !area.Empty()) {
        Display().SurfaceDamaged(topLevel, area);
    }
}

} // namespace platform::ui
