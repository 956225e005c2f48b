// Everything of the window system that crosses a process: the one seam between this process's
// window manager and the display. The standalone display (this process's windows, a local
// screen) implements it now; the display server's client implements it when a server runs.
//
// The window manager may call it with its own lock held; a backend therefore never holds a lock
// of its own while it calls back into the window manager (DeliverPen).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "platform/clock.h"
#include "platform/region.h"
#include "platform/surface.h"

namespace platform::ui {

// What the display knows of a top-level window of this process.
struct TopLevelInfo {
    HWND hwnd = nullptr;
    std::u16string className;
    std::u16string title;
    Rect rect; // on the screen
    bool visible = false;
    bool topmost = false;
    std::optional<Region> shape; // window coordinates
};

// The answer to a send to another program, or why none came: ERROR_INVALID_WINDOW_HANDLE when no
// window took it, ERROR_TIMEOUT when it did not come in time.
struct RemoteAnswer {
    DWORD error = ERROR_SUCCESS;
    LRESULT result = 0;
};

// A top-level window of another process, as a listing of them shows it.
struct RemoteWindow {
    HWND hwnd = nullptr;
    std::u16string className;
    DWORD processId = 0;
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // The tag that makes this process's window handles unique among all processes (1 standalone;
    // from the server 2 and up, never reused in its run).
    virtual uint32_t ProcessTag() = 0;

    // Pixels of a top-level window; a backend may place them in memory the display shares.
    virtual std::shared_ptr<Surface> AllocateSurface(HWND hwnd, int width, int height) = 0;

    // New top-level windows go to the top of their band (topmost or normal).
    virtual void TopLevelCreated(const TopLevelInfo& info, std::shared_ptr<Surface> surface) = 0;
    // Class, title, rectangle, visibility, topmost flag or shape changed; a new surface when the
    // size changed (else null).
    virtual void TopLevelChanged(const TopLevelInfo& info, std::shared_ptr<Surface> surface) = 0;
    virtual void TopLevelDestroyed(HWND hwnd) = 0;
    // Z-order among the top-level windows of all processes: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST,
    // HWND_NOTOPMOST or the window to place it below. Also for windows of other processes; false
    // when the display does not know the window.
    virtual bool Restack(HWND hwnd, HWND insertAfter) = 0;
    // Pixels of a top-level window changed (window coordinates).
    virtual void SurfaceDamaged(HWND hwnd, const Region& area) = 0;

    // Windows of other processes. The window manager answers for its own windows first.
    virtual HWND FindRemoteWindow(std::optional<std::u16string_view> className,
                                  std::optional<std::u16string_view> title) = 0;
    virtual bool IsRemoteWindow(HWND hwnd) = 0;
    // The top-level windows of the other processes, topmost first; none without a display server.
    virtual std::vector<RemoteWindow> RemoteWindows() { return {}; }
    virtual bool IsRemoteWindowVisible(HWND hwnd) = 0;
    virtual bool ShowRemoteWindow(HWND hwnd, int command) = 0;
    // ERROR_SUCCESS when the window's queue took it, else why not (no such window, its queue is
    // full, a message that cannot cross).
    virtual DWORD PostRemote(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Waits for the answer until the clock reaches deadline (clock::kForever: no bound); copyData
    // holds the bytes of a WM_COPYDATA (its COPYDATASTRUCT's dwData goes in wParam's place only
    // on the receiving side, which rebuilds the structure). abortIfHung gives up at once on a
    // receiver that has left an earlier send unanswered for ThreadQueue::kHungAfter.
    virtual RemoteAnswer SendRemote(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    ULONG_PTR copyDataCode, std::span<const uint8_t> copyData,
                                    clock::Millis deadline, bool abortIfHung) = 0;

    // Posts from other processes (ThreadQueue::PostFromOutside) left a queue of this process:
    // the display may take more for it.
    virtual void PostsTaken(size_t) {}

    // One number per name among all processes, from MAXINTATOM on; 0 when none is left.
    virtual UINT RegisterMessage(std::u16string_view name) = 0;

    // The pen goes to this top-level window wherever it is pressed, until released.
    virtual void CapturePen(HWND topLevel) = 0;
    virtual void ReleasePen() = 0;
};

// The display of this process: the standalone one unless another was installed.
DisplayBackend& Display();
// Installs another display before the first window is made (the display server's client).
void InstallDisplay(std::unique_ptr<DisplayBackend> display);

// Pen input for a top-level window of this process, in its window coordinates: the window
// manager finds the child under the point (or the capture) and queues the button message.
void DeliverPen(HWND topLevel, int x, int y, bool down);

} // namespace platform::ui
