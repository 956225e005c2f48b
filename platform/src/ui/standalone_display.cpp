/*
 * Chooses and holds the display backend of the process, and implements the standalone one.
 * Display() settles the backend once, on its first call: one already installed by InstallDisplay,
 * else a connected display when a server is found, else a StandaloneDisplay. The standalone
 * display keeps the top-level windows in a window stack under its own mutex, with each handle
 * turned into a 64-bit value and owner 1. Screen composes the stack into one surface, and Pen
 * turns a screen point into a window and a point in it and hands them to the window manager.
 */
#include "standalone_display.h"

#include "connected/connected_display.h"
#include "platform/screen.h"
#include "window_manager.h"

namespace platform::ui {

namespace {

// The pointer is a function-local static, so it exists whichever of Display and InstallDisplay
// runs first.
std::unique_ptr<DisplayBackend>& Installed() {
    static std::unique_ptr<DisplayBackend> display;
    return display;
}

uint64_t Value(HWND hwnd) {
    return uint64_t(reinterpret_cast<uintptr_t>(hwnd));
}
HWND Handle(uint64_t value) {
    return reinterpret_cast<HWND>(uintptr_t(value));
}

StackedWindow Stacked(const TopLevelInfo& info, std::shared_ptr<Surface> surface) {
    StackedWindow window;
    window.hwnd = Value(info.hwnd);
    // Owner 1 matches the standalone process tag, and ReleasePen passes the same value.
    window.owner = 1;
    window.className = info.className;
    window.title = info.title;
    window.rect = info.rect;
    window.visible = info.visible;
    window.topmost = info.topmost;
    window.shape = info.shape;
    window.surface = std::move(surface);
    return window;
}

} // namespace

DisplayBackend& Display() {
    auto& display = Installed();
    static std::once_flag once;
    std::call_once(once, [&] {
        if (display) {
            return;
        }
        // Connected when a display server is found (HEADUNIT_DISPLAY or the runtime folder's
        // socket), standalone otherwise.
        if (auto server = connected::TheServer()) {
            display = std::make_unique<connected::ConnectedDisplay>(std::move(server));
        } else {
            display = std::make_unique<StandaloneDisplay>();
        }
    });
    return *display;
}

void InstallDisplay(std::unique_ptr<DisplayBackend> display) {
    Installed() = std::move(display);
}

StandaloneDisplay::StandaloneDisplay() : stack_(kScreenWidth, kScreenHeight) {}

std::shared_ptr<Surface> StandaloneDisplay::AllocateSurface(HWND, int width, int height) {
    return std::make_shared<Surface>(width, height);
}

void StandaloneDisplay::TopLevelCreated(const TopLevelInfo& info,
                                        std::shared_ptr<Surface> surface) {
    std::lock_guard lock(mutex_);
    stack_.Create(Stacked(info, std::move(surface)));
}

void StandaloneDisplay::TopLevelChanged(const TopLevelInfo& info,
                                        std::shared_ptr<Surface> surface) {
    std::lock_guard lock(mutex_);
    // A surface that came with the change tells the stack that the size changed; null keeps the
    // old surface.
    const bool newSurface = surface != nullptr;
    stack_.Change(Stacked(info, std::move(surface)), newSurface);
}

void StandaloneDisplay::TopLevelDestroyed(HWND hwnd) {
    std::lock_guard lock(mutex_);
    stack_.Destroy(Value(hwnd));
}

bool StandaloneDisplay::Restack(HWND hwnd, HWND insertAfter) {
    std::lock_guard lock(mutex_);
    return stack_.Restack(Value(hwnd), Value(insertAfter));
}

void StandaloneDisplay::SurfaceDamaged(HWND hwnd, const Region& area) {
    std::lock_guard lock(mutex_);
    stack_.SurfaceDamaged(Value(hwnd), area);
}

UINT StandaloneDisplay::RegisterMessage(std::u16string_view name) {
    std::lock_guard lock(mutex_);
    return messages_.Register(name);
}

void StandaloneDisplay::CapturePen(HWND topLevel) {
    std::lock_guard lock(mutex_);
    stack_.SetCapture(Value(topLevel));
}

void StandaloneDisplay::ReleasePen() {
    std::lock_guard lock(mutex_);
    stack_.ReleaseCapture(1);
}

Surface StandaloneDisplay::Screen() {
    std::lock_guard lock(mutex_);
    // The stack is composed before the screen is taken, so damage reported so far shows in it.
    stack_.Compose();
    return stack_.Screen();
}

// The target is found under this display's lock, but DeliverPen is called only after it is
// released. DeliverPen takes the window manager lock, and the window manager calls this backend
// while holding that lock, so holding both here would take them in the opposite order.
void StandaloneDisplay::Pen(int x, int y, bool down) {
    std::optional<PenTarget> target;
    {
        std::lock_guard lock(mutex_);
        target = stack_.PenTargetAt(x, y);
    }
    if (target) {
        DeliverPen(Handle(target->hwnd), target->x, target->y, down);
    }
}

// The handles are listed topmost first, in the order TopFirst gives.
std::vector<HWND> StandaloneDisplay::ZOrder() {
    std::lock_guard lock(mutex_);
    std::vector<HWND> order;
    for (const StackedWindow& window : stack_.TopFirst()) {
        order.push_back(Handle(window.hwnd));
    }
    return order;
}

void StandaloneDisplay::Reset() {
    std::lock_guard lock(mutex_);
    stack_.Clear();
}

} // namespace platform::ui
