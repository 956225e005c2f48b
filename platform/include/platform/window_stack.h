// The top-level windows on one screen, in z-order (a topmost band above a normal band), and the
// screen composed from their surfaces: every change damages what it shows or uncovers, and
// composition redraws only the damaged area. The standalone display keeps its process's windows
// in one, the display server the windows of all its clients, so that the stacking, the bands, pen
// hit-testing through window regions and the capture behave alike in both.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/compositor.h"
#include "platform/region.h"
#include "platform/surface.h"

namespace platform {

struct StackedWindow {
    uint64_t hwnd = 0;
    uint32_t owner = 0; // the process tag of its program
    std::u16string className;
    std::u16string title;
    Rect rect; // on the screen
    bool visible = false;
    bool topmost = false;
    std::optional<Region> shape; // window coordinates
    std::shared_ptr<const Surface> surface;
};

// What a pen event hits: a window and the point in its window coordinates.
struct PenTarget {
    uint64_t hwnd = 0;
    uint32_t owner = 0;
    int x = 0;
    int y = 0;
};

class WindowStack {
public:
    // insertAfter values of SetWindowPos: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST.
    static constexpr uint64_t kTop = 0;
    static constexpr uint64_t kBottom = 1;
    static constexpr uint64_t kTopmost = ~uint64_t(0);
    static constexpr uint64_t kNoTopmost = ~uint64_t(1);

    WindowStack(int width, int height);

    // A new window goes to the top of its band; false when the handle is taken.
    bool Create(StackedWindow window);
    // New class, title, rectangle, visibility, band or shape; the surface only when newSurface.
    // A change of band puts the window at the top of its new band.
    bool Change(const StackedWindow& window, bool newSurface);
    bool Destroy(uint64_t hwnd);
    // Destroys every window of a program.
    void DestroyAllOf(uint32_t owner);
    // Forgets every window and the capture; the whole screen is to be composed again.
    void Clear();
    // Z-order as SetWindowPos asks for it: to the top or bottom, into or out of the topmost band,
    // or below another window of the same band (below one of the other band: the top of its
    // own). False when the window is unknown.
    bool Restack(uint64_t hwnd, uint64_t insertAfter);
    // Shows or hides; the previous visibility, nothing when the window is unknown.
    std::optional<bool> SetVisible(uint64_t hwnd, bool visible);
    // Pixels of a window changed (window coordinates).
    void SurfaceDamaged(uint64_t hwnd, const Region& area);

    const StackedWindow* Find(uint64_t hwnd) const;
    // The topmost window with the class (without regard to case) and the title, each when given;
    // windows of `skipOwner` are passed over.
    const StackedWindow* FindWindow(const std::optional<std::u16string>& className,
                                    const std::optional<std::u16string>& title,
                                    uint32_t skipOwner = 0) const;
    const std::list<StackedWindow>& TopFirst() const { return windows_; }
    size_t Count() const { return windows_.size(); }

    // The pen goes to the capturing window wherever it is, else to the topmost shown window
    // whose shape covers the point.
    std::optional<PenTarget> PenTargetAt(int x, int y) const;
    void SetCapture(uint64_t hwnd);
    // Ends a capture held by a window of this program.
    void ReleaseCapture(uint32_t owner);
    uint64_t Capture() const { return capture_; }

    // Recomposes what changed; the area that was redrawn.
    Region Compose();
    const Surface& Screen() const { return compositor_.Screen(); }
    const Region& PendingDamage() const { return compositor_.Pending(); }
    void DamageAll() { compositor_.DamageAll(); }

private:
    using Iterator = std::list<StackedWindow>::iterator;
    Iterator Locate(uint64_t hwnd);
    void DamageCoverage(const StackedWindow& window);
    void InsertAtTopOfBand(StackedWindow window);
    // The two changes of the list, which keep the index and the band's start in step.
    void InsertBefore(Iterator position, StackedWindow window);
    StackedWindow TakeOut(Iterator position);

    // Topmost first. A list with an index by handle and the start of the normal band, so that a
    // window is found, made, moved and destroyed at a constant cost however many there are.
    std::list<StackedWindow> windows_;
    std::unordered_map<uint64_t, Iterator> index_;
    Iterator firstNormal_ = windows_.end();
    Compositor compositor_;
    uint64_t capture_ = 0;
};

} // namespace platform
