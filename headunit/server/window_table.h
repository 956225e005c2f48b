// The display server's table of the top-level windows of all clients, in z-order (a topmost band
// above a normal band), and the screen composed from their surfaces: every change damages what it
// shows or uncovers, and composition redraws only the damaged area.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/compositor.h"
#include "platform/region.h"
#include "platform/surface.h"

namespace headunit {

using platform::Rect;
using platform::Region;

struct WindowRecord {
    uint64_t hwnd = 0;
    uint32_t owner = 0;  // the client's process tag
    std::u16string className;
    std::u16string title;
    Rect rect;           // on the screen
    bool visible = false;
    bool topmost = false;
    std::optional<Region> shape; // window coordinates
    std::shared_ptr<const platform::Surface> surface;
};

// What a pen event hits: a window and the point in its window coordinates.
struct PenTarget {
    uint64_t hwnd = 0;
    uint32_t owner = 0;
    int x = 0;
    int y = 0;
};

class WindowTable {
public:
    // insertAfter values of the platform.
    static constexpr uint64_t kTop = 0;
    static constexpr uint64_t kBottom = 1;
    static constexpr uint64_t kTopmost = ~uint64_t(0);
    static constexpr uint64_t kNoTopmost = ~uint64_t(1);

    WindowTable(int width, int height);

    // A new window goes to the top of its band; false when the handle is taken.
    bool Create(WindowRecord record);
    // New class, title, rectangle, visibility, band or shape; the surface only when newSurface.
    // A change of band puts the window at the top of its new band.
    bool Change(const WindowRecord& record, bool newSurface);
    bool Destroy(uint64_t hwnd);
    // Destroys every window of a client.
    void DestroyAllOf(uint32_t owner);
    // Z-order as SetWindowPos asks for it; false when the window is unknown.
    bool Restack(uint64_t hwnd, uint64_t insertAfter);
    // Shows or hides; the previous visibility, nothing when the window is unknown.
    std::optional<bool> SetVisible(uint64_t hwnd, bool visible);
    // Pixels of a window changed (window coordinates).
    void SurfaceDamaged(uint64_t hwnd, const Region& area);

    const WindowRecord* Find(uint64_t hwnd) const;
    // The topmost window with the class (without regard to case) and the title, each when given;
    // windows of `skipOwner` are passed over.
    const WindowRecord* FindWindow(const std::optional<std::u16string>& className,
                                   const std::optional<std::u16string>& title,
                                   uint32_t skipOwner = 0) const;
    const std::vector<WindowRecord>& TopFirst() const { return windows_; }

    // The pen goes to the capturing window wherever it is, else to the topmost shown window
    // whose shape covers the point.
    std::optional<PenTarget> PenTargetAt(int x, int y) const;
    void SetCapture(uint64_t hwnd);
    // Ends a capture held by a window of this client.
    void ReleaseCapture(uint32_t owner);
    uint64_t Capture() const { return capture_; }

    // Recomposes what changed; the area that was redrawn.
    Region Compose();
    const platform::Surface& Screen() const { return compositor_.Screen(); }
    const Region& PendingDamage() const { return compositor_.Pending(); }
    void DamageAll() { compositor_.DamageAll(); }

private:
    using Iterator = std::vector<WindowRecord>::iterator;
    Iterator Locate(uint64_t hwnd);
    void DamageCoverage(const WindowRecord& record);
    void InsertAtTopOfBand(WindowRecord record);

    std::vector<WindowRecord> windows_; // topmost first
    platform::Compositor compositor_;
    uint64_t capture_ = 0;
};

} // namespace headunit
