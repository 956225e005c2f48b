/*
 * Keeps windows_ ordered topmost first, with the topmost band before the normal band, and feeds
 * the compositor damage: each change damages a window's coverage before and after it, so both
 * uncovered and newly covered areas are redrawn by Compose. Pen hit testing walks the same order
 * and coverage, unless a capture handle is set; Destroy and DestroyAllOf clear that handle when
 * its window goes.
 */
#include "headunit/server/window_table.h"

#include <algorithm>

#include "platform/unicode.h"

namespace headunit {

namespace {

// The layer points into the record's shape and surface, so it is valid only while the record is
// unchanged; Compose builds and uses the layers at once.
platform::CompositorLayer LayerOf(const WindowRecord& record) {
    return platform::CompositorLayer{record.rect, record.visible,
                                     record.shape ? &*record.shape : nullptr, record.surface};
}

} // namespace

// The whole screen starts damaged, so the first Compose draws everything.
WindowTable::WindowTable(int width, int height) : compositor_(width, height) {
    compositor_.DamageAll();
}

WindowTable::Iterator WindowTable::Locate(uint64_t hwnd) {
    return std::find_if(windows_.begin(), windows_.end(),
                        [&](const WindowRecord& r) { return r.hwnd == hwnd; });
}

const WindowRecord* WindowTable::Find(uint64_t hwnd) const {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const WindowRecord& r) { return r.hwnd == hwnd; });
    return it == windows_.end() ? nullptr : &*it;
}

void WindowTable::DamageCoverage(const WindowRecord& record) {
    // Nothing for a hidden window: callers damage before and after a change.
    compositor_.Damage(platform::Compositor::Coverage(LayerOf(record)));
}

// Topmost windows go to the very front; normal windows go before the first normal window, right
// below the topmost band: [T1, T2, N1] plus N2 gives [T1, T2, N2, N1]. Damage is taken before the
// record is moved into the vector.
void WindowTable::InsertAtTopOfBand(WindowRecord record) {
    auto at = windows_.begin();
    if (!record.topmost) {
        at = std::find_if(windows_.begin(), windows_.end(),
                          [](const WindowRecord& r) { return !r.topmost; });
    }
    DamageCoverage(record);
    windows_.insert(at, std::move(record));
}

bool WindowTable::Create(WindowRecord record) {
    // Handle 0 is refused; it is also the "no capture" value.
    if (record.hwnd == 0 || Find(record.hwnd) != nullptr) {
        return false;
    }
    InsertAtTopOfBand(std::move(record));
    return true;
}

// hwnd and owner are kept. Damaging the old coverage and then the new one redraws both where the
// window was and where it is now.
bool WindowTable::Change(const WindowRecord& record, bool newSurface) {
    auto it = Locate(record.hwnd);
    if (it == windows_.end()) {
        return false;
    }
    DamageCoverage(*it);
    const bool bandChanged = it->topmost != record.topmost;
    it->className = record.className;
    it->title = record.title;
    it->rect = record.rect;
    it->visible = record.visible;
    it->topmost = record.topmost;
    it->shape = record.shape;
    if (newSurface) {
        it->surface = record.surface;
    }
    DamageCoverage(*it);
    if (bandChanged) {
        WindowRecord moved = std::move(*it);
        windows_.erase(it);
        InsertAtTopOfBand(std::move(moved));
    }
    return true;
}

bool WindowTable::Destroy(uint64_t hwnd) {
    auto it = Locate(hwnd);
    if (it == windows_.end()) {
        return false;
    }
    DamageCoverage(*it);
    windows_.erase(it);
    if (capture_ == hwnd) {
        capture_ = 0;
    }
    return true;
}

// Each of the client's windows is damaged, and the capture is cleared if it is among them, before
// all of them are erased in one pass.
void WindowTable::DestroyAllOf(uint32_t owner) {
    for (const WindowRecord& r : windows_) {
        if (r.owner != owner) {
            continue;
        }
        DamageCoverage(r);
        if (capture_ == r.hwnd) {
            capture_ = 0;
        }
    }
    std::erase_if(windows_, [owner](const WindowRecord& r) { return r.owner == owner; });
}

bool WindowTable::Restack(uint64_t hwnd, uint64_t insertAfter) {
    auto it = Locate(hwnd);
    if (it == windows_.end()) {
        return false;
    }
    // Removed first, so a search for insertAfter never finds the window itself; naming the window
    // as its own insertAfter sends it to the top of its band.
    WindowRecord moved = std::move(*it);
    windows_.erase(it);
    // kTopmost and kNoTopmost change the band, then fall through to the top of that band, as such
    // values match no window.
    if (insertAfter == kTopmost) {
        moved.topmost = true;
    } else if (insertAfter == kNoTopmost || insertAfter == kBottom) {
        moved.topmost = false;
    }
    // kBottom goes to the very end, the bottom of the normal band. The coverage is the same at any
    // z-position, so one damage covers both old and new places.
    if (insertAfter == kBottom) {
        DamageCoverage(moved);
        windows_.push_back(std::move(moved));
        return true;
    }
    // Below another window of the same band; anything else goes to the top of the band.
    auto below = Locate(insertAfter);
    // Accepted only when insertAfter is a known window of the same band; a window of the other
    // band, an unknown handle or kTop leads to the top of the band.
    if (insertAfter != kTop && below != windows_.end() && below->topmost == moved.topmost) {
        DamageCoverage(moved);
        windows_.insert(below + 1, std::move(moved));
        return true;
    }
    InsertAtTopOfBand(std::move(moved));
    return true;
}

std::optional<bool> WindowTable::SetVisible(uint64_t hwnd, bool visible) {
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

void WindowTable::SurfaceDamaged(uint64_t hwnd, const Region& area) {
    const WindowRecord* record = Find(hwnd);
    if (record == nullptr || !record->visible) {
        return;
    }
    // The area is moved from window to screen coordinates and clipped to the window's rectangle; a
    // hidden or unknown window damages nothing.
    compositor_.Damage(area.Offset(record->rect.left, record->rect.top).Intersect(record->rect));
}

const WindowRecord* WindowTable::FindWindow(const std::optional<std::u16string>& className,
                                            const std::optional<std::u16string>& title,
                                            uint32_t skipOwner) const {
    // Walked topmost first, so the first match is the topmost one; skipOwner 0 skips nobody.
    for (const WindowRecord& r : windows_) {
        if (skipOwner != 0 && r.owner == skipOwner) {
            continue;
        }
        if (className && !platform::EqualsFolded(r.className, *className)) {
            continue;
        }
        if (title && r.title != *title) {
            continue;
        }
        return &r;
    }
    return nullptr;
}

std::optional<PenTarget> WindowTable::PenTargetAt(int x, int y) const {
    // A capture wins even outside the window, so the point in window coordinates may be negative
    // or beyond its size.
    const WindowRecord* hit = capture_ != 0 ? Find(capture_) : nullptr;
    if (hit == nullptr) {
        for (const WindowRecord& r : windows_) {
            if (platform::Compositor::Coverage(LayerOf(r)).Contains(x, y)) {
                hit = &r;
                break;
            }
        }
    }
    if (hit == nullptr) {
        return std::nullopt;
    }
    return PenTarget{hit->hwnd, hit->owner, x - hit->rect.left, y - hit->rect.top};
}

void WindowTable::SetCapture(uint64_t hwnd) {
    if (Find(hwnd) != nullptr) {
        capture_ = hwnd;
    }
}

void WindowTable::ReleaseCapture(uint32_t owner) {
    // Also clears a capture whose window is gone, whoever the owner.
    const WindowRecord* held = Find(capture_);
    if (held == nullptr || held->owner == owner) {
        capture_ = 0;
    }
}

Region WindowTable::Compose() {
    // With nothing pending, no layers are built and the empty region means nothing was redrawn.
    if (compositor_.Pending().Empty()) {
        return {};
    }
    std::vector<platform::CompositorLayer> layers;
    layers.reserve(windows_.size());
    for (const WindowRecord& r : windows_) {
        layers.push_back(LayerOf(r));
    }
    return compositor_.Compose(layers);
}

} // namespace headunit
