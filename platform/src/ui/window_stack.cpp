/*
 * Keeps the display's front-to-back stack of top-level windows from every program, with an index
 * from handle to position and two bands: all topmost windows come before all normal ones, and
 * firstNormal_ marks where the normal band starts (end when there is none). Every change damages
 * the compositor with the window's coverage before and after, so both the uncovered and the newly
 * covered pixels are redrawn. Compose turns the list into layers in the same order and composes
 * only when damage is pending. Pen input goes to the captured window if it still exists, and
 * otherwise to the frontmost window whose coverage holds the point.
 */
#include "platform/window_stack.h"

#include <algorithm>

#include "platform/unicode.h"

namespace platform {

namespace {

CompositorLayer LayerOf(const StackedWindow& window) {
    // The layer points into the window's own shape, so it is valid only while that window is
    // unchanged.
    return CompositorLayer{window.rect, window.visible, window.shape ? &*window.shape : nullptr,
                           window.surface};
}

} // namespace

WindowStack::WindowStack(int width, int height) : compositor_(width, height) {
    // Everything starts damaged, so the first Compose draws the whole screen.
    compositor_.DamageAll();
}

WindowStack::Iterator WindowStack::Locate(uint64_t hwnd) {
    auto it = index_.find(hwnd);
    return it == index_.end() ? windows_.end() : it->second;
}

const StackedWindow* WindowStack::Find(uint64_t hwnd) const {
    auto it = index_.find(hwnd);
    return it == index_.end() ? nullptr : &*it->second;
}

void WindowStack::InsertBefore(Iterator position, StackedWindow window) {
    const bool normal = !window.topmost;
    const uint64_t hwnd = window.hwnd;
    // The index is overwritten for this handle, so callers insert only handles that are not
    // already present.
    auto it = windows_.insert(position, std::move(window));
    index_[hwnd] = it;
    // Every topmost window lies before every normal one, so a normal window placed just before
    // the band's first becomes its first.
    if (normal && position == firstNormal_) {
        firstNormal_ = it;
    }
}

StackedWindow WindowStack::TakeOut(Iterator position) {
    if (position == firstNormal_) {
        // When the first normal window leaves, the boundary moves to the next entry, which is
        // either another normal window or end.
        firstNormal_ = std::next(position);
    }
    StackedWindow window = std::move(*position);
    index_.erase(window.hwnd);
    windows_.erase(position);
    return window;
}

void WindowStack::DamageCoverage(const StackedWindow& window) {
    // Nothing for a hidden window: callers damage before and after a change.
    compositor_.Damage(Compositor::Coverage(LayerOf(window)));
}

void WindowStack::InsertAtTopOfBand(StackedWindow window) {
    // Topmost windows enter at the very front, and normal ones enter just ahead of the first
    // normal window, below every topmost one.
    const Iterator at = window.topmost ? windows_.begin() : firstNormal_;
    DamageCoverage(window);
    InsertBefore(at, std::move(window));
}

bool WindowStack::Create(StackedWindow window) {
    // A zero handle or one that is already stacked is refused.
    if (window.hwnd == 0 || Find(window.hwnd) != nullptr) {
        return false;
    }
    InsertAtTopOfBand(std::move(window));
    return true;
}

bool WindowStack::Change(const StackedWindow& window, bool newSurface) {
    auto it = Locate(window.hwnd);
    if (it == windows_.end()) {
        return false;
    }
    // The old coverage is damaged before the fields change and the new coverage after, so a move
    // redraws both places.
    DamageCoverage(*it);
    const bool bandChanged = it->topmost != window.topmost;
    it->className = window.className;
    it->title = window.title;
    it->rect = window.rect;
    it->visible = window.visible;
    it->topmost = window.topmost;
    it->shape = window.shape;
    // Without newSurface the window keeps its current surface, whatever the argument carries.
    if (newSurface) {
        it->surface = window.surface;
    }
    DamageCoverage(*it);
    if (bandChanged) {
        // A window that changes band is moved to the top of its new band.
        InsertAtTopOfBand(TakeOut(it));
    }
    return true;
}

bool WindowStack::Destroy(uint64_t hwnd) {
    auto it = Locate(hwnd);
    if (it == windows_.end()) {
        return false;
    }
    DamageCoverage(*it);
    TakeOut(it);
    if (capture_ == hwnd) {
        capture_ = 0;
    }
    return true;
}

// The next position is saved before TakeOut erases the current one.
void WindowStack::DestroyAllOf(uint32_t owner) {
    for (auto it = windows_.begin(); it != windows_.end();) {
        const auto next = std::next(it);
        if (it->owner == owner) {
            DamageCoverage(*it);
            if (capture_ == it->hwnd) {
                capture_ = 0;
            }
            TakeOut(it);
        }
        it = next;
    }
}

void WindowStack::Clear() {
    windows_.clear();
    index_.clear();
    // The stack is empty, so firstNormal_ is reset to end, the capture is dropped and the whole
    // screen is damaged.
    firstNormal_ = windows_.end();
    capture_ = 0;
    compositor_.DamageAll();
}

bool WindowStack::Restack(uint64_t hwnd, uint64_t insertAfter) {
    auto it = Locate(hwnd);
    if (it == windows_.end()) {
        return false;
    }
    StackedWindow moved = TakeOut(it);
    if (insertAfter == kTopmost) {
        moved.topmost = true;
    } else if (insertAfter == kNoTopmost || insertAfter == kBottom) {
        moved.topmost = false;
    }
    if (insertAfter == kBottom) {
        DamageCoverage(moved);
        InsertBefore(windows_.end(), std::move(moved));
        return true;
    }
    // Below another window of the same band; anything else goes to the top of the band.
    auto below = Locate(insertAfter);
    // A window from the other band, an unknown handle or kTop sends the window to the top of its
    // own band instead.
    if (insertAfter != kTop && below != windows_.end() && below->topmost == moved.topmost) {
        DamageCoverage(moved);
        // Inserting before the entry after below puts the window just under it.
        InsertBefore(std::next(below), std::move(moved));
        return true;
    }
    InsertAtTopOfBand(std::move(moved));
    return true;
}

// Returns the previous visibility, or nullopt for an unknown handle.
std::optional<bool> WindowStack::SetVisible(uint64_t hwnd, bool visible) {
    auto it = Locate(hwnd);
    if (it == windows_.end()) {
        return std::nullopt;
    }
    const bool was = it->visible;
    if (was != visible) {
        // Shown, it covers its area now; hidden, it uncovers what it covered before.
        DamageCoverage(*it);
        it->visible = visible;
        DamageCoverage(*it);
    }
    return was;
}

void WindowStack::SurfaceDamaged(uint64_t hwnd, const Region& area) {
    const StackedWindow* window = Find(hwnd);
    if (window == nullptr || !window->visible) {
        return;
    }
    // The area is in window coordinates, so it is shifted to the screen and clipped to the
    // window's rectangle.
    compositor_.Damage(area.Offset(window->rect.left, window->rect.top).Intersect(window->rect));
}

// The search runs front to back; class names are compared case-insensitively, titles exactly, and
// a skipOwner of 0 skips no program.
const StackedWindow* WindowStack::FindWindow(const std::optional<std::u16string>& className,
                                             const std::optional<std::u16string>& title,
                                             uint32_t skipOwner) const {
    for (const StackedWindow& r : windows_) {
        if (skipOwner != 0 && r.owner == skipOwner) {
            continue;
        }
        if (className && !EqualsFolded(r.className, *className)) {
            continue;
        }
        if (title && r.title != *title) {
            continue;
        }
        return &r;
    }
    return nullptr;
}

std::optional<PenTarget> WindowStack::PenTargetAt(int x, int y) const {
    // A live capture wins even when the point lies outside it; a capture whose window is gone is
    // ignored.
    const StackedWindow* hit = capture_ != 0 ? Find(capture_) : nullptr;
    if (hit == nullptr) {
        for (const StackedWindow& r : windows_) {
            if (Compositor::Coverage(LayerOf(r)).Contains(x, y)) {
                hit = &r;
                break;
            }
        }
    }
    if (hit == nullptr) {
        return std::nullopt;
    }
    // The coordinates are relative to the window's top-left corner and are negative or out of
    // range when a captured window is hit outside its area.
    return PenTarget{hit->hwnd, hit->owner, x - hit->rect.left, y - hit->rect.top};
}

void WindowStack::SetCapture(uint64_t hwnd) {
    // A handle that is not stacked leaves the current capture as it is.
    if (Find(hwnd) != nullptr) {
        capture_ = hwnd;
    }
}

void WindowStack::ReleaseCapture(uint32_t owner) {
    const StackedWindow* held = Find(capture_);
    // Only the capturing program, or a capture whose window is gone, releases it.
    if (held == nullptr || held->owner == owner) {
        capture_ = 0;
    }
}

Region WindowStack::Compose() {
    // Without pending damage no layers are built, and an empty region is returned.
    if (compositor_.Pending().Empty()) {
        return {};
    }
    std::vector<CompositorLayer> layers;
    layers.reserve(windows_.size());
    for (const StackedWindow& r : windows_) {
        layers.push_back(LayerOf(r));
    }
    return compositor_.Compose(layers);
}

} // namespace platform
