// The windows of this process: classes, the window table, geometry, visible regions,
// invalidation and hit-testing. One lock guards it all; window procedures are always called with
// the lock released, and windows are always found again by handle after a call.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/region.h"
#include "platform/surface.h"
#include "thread_queue.h"

namespace platform::ui {

struct WindowClass {
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<const WindowClass> windowClass;
    WNDPROC proc = nullptr;
    std::u16string title;
    HWND parent = nullptr;      // null for a top-level window
    std::vector<HWND> children; // z-order among siblings, topmost first
    Rect rect;                  // in the parent's client coordinates; on the screen if top-level
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR userData = 0;
    HMENU menu = nullptr;
    HINSTANCE instance = nullptr;
    std::optional<Region> shape; // window coordinates
    HRGN shapeHandle = nullptr;  // the region handle given to SetWindowRgn, owned by the window
    Region invalid;              // client coordinates; windows have no non-client area
    bool erase = false;
    bool destroying = false;
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<Surface> surface; // top-level windows only

    bool TopLevel() const { return parent == nullptr; }
    bool Shown() const { return (style & WS_VISIBLE) != 0; }
};

// Where a window draws: the pixels of its top-level window, the part of them it may touch, and
// where its client area starts in them.
struct DrawTarget {
    std::shared_ptr<Surface> surface;
    Region clip;     // surface coordinates
    int originX = 0; // client (0, 0) in surface coordinates
    int originY = 0;
    HWND topLevel = nullptr;
};

class WindowManager {
public:
    static WindowManager& Get();

    std::recursive_mutex& Mutex() { return mutex_; }

    // Under the lock.
    Window* Find(HWND hwnd);
    // A window being destroyed still answers queries and painting (its WM_DESTROY handler reads
    // its data and may draw), but nothing may start on it, capture it or parent a new window to it.
    enum class Accept { Live, Dying };
    // The window a handle names, or null.
    Window* FindLive(HWND hwnd);
    // The window a call names, or null with ERROR_INVALID_WINDOW_HANDLE set.
    Window* Require(HWND hwnd, Accept accept = Accept::Live);
    HWND NewHandle();
    void Insert(std::unique_ptr<Window> window);
    std::unique_ptr<Window> Remove(HWND hwnd);
    std::map<uintptr_t, std::unique_ptr<Window>>& Windows() { return windows_; }
    std::map<std::u16string, std::shared_ptr<const WindowClass>>& Classes() { return classes_; }

    // Geometry, under the lock. Window coordinates of w: (0, 0) at its top-left corner.
    Window* TopLevelOf(Window* w);
    // Top-left corner of w in its top-level window's coordinates.
    std::pair<int, int> OriginInTopLevel(Window* w);
    std::pair<int, int> OriginOnScreen(Window* w);
    // w and all its ancestors are shown.
    bool Visible(Window* w);
    // The part of the top-level surface that w may draw on: its rectangle cut by its own shape,
    // its ancestors' and every sibling above it or above an ancestor, without its children.
    Region VisibleRegion(Window* w);
    // The area a child covers in its parent's client coordinates (shown windows only).
    Region Coverage(Window* w);
    // The deepest shown child of w under a point in w's window coordinates, or w.
    Window* HitTest(Window* w, int x, int y);

    // Invalidation, under the lock: marks client areas invalid and wakes the owning threads.
    void Invalidate(Window* w, const Region& clientArea, bool erase);
    // An area of w's client (w's coordinates) needs drawing again: w and the children under it.
    void Expose(Window* w, const Region& clientArea);
    // The area a child covered (or covers) must be drawn again by its parent and siblings.
    void ExposeCoverage(Window* child);

    // Tells the display what it knows of a top-level window now.
    void NotifyTopLevel(Window* w, std::shared_ptr<Surface> newSurface = nullptr);

    DrawTarget TargetOf(Window* w);

    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND foreground = nullptr;

private:
    std::recursive_mutex mutex_;
    std::map<uintptr_t, std::unique_ptr<Window>> windows_; // by handle value: creation order
    std::map<std::u16string, std::shared_ptr<const WindowClass>> classes_; // by folded name
    uint64_t nextSerial_ = 0x40;
};

// Folds a class or message name for comparison without regard to case.
std::u16string FoldName(std::u16string_view name);

// The window, when it is one of this process's (under the lock).
Window* LocalWindow(HWND hwnd);

// Calls a window procedure with the lock released.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Surface damage of a top-level window, reported to the display (lock released).
void ReportDamage(HWND topLevel, const Region& area);

} // namespace platform::ui
