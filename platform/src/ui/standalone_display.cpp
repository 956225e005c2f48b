#include "standalone_display.h"

#include <algorithm>

#include "connected/connected_display.h"
#include "window_manager.h"

namespace platform::ui {

namespace {

std::unique_ptr<DisplayBackend>& Installed() {
    static std::unique_ptr<DisplayBackend> display;
    return display;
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

void InstallDisplay(std::unique_ptr<DisplayBackend> display) { Installed() = std::move(display); }

StandaloneDisplay::StandaloneDisplay() : compositor_(kWidth, kHeight) { compositor_.DamageAll(); }

std::shared_ptr<Surface> StandaloneDisplay::AllocateSurface(HWND, int width, int height) {
    return std::make_shared<Surface>(width, height);
}

std::vector<StandaloneDisplay::Entry>::iterator StandaloneDisplay::FindEntry(HWND hwnd) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.info.hwnd == hwnd; });
}

void StandaloneDisplay::DamageEntry(const Entry& entry) {
    compositor_.Damage(Region(entry.info.rect));
}

void StandaloneDisplay::InsertAtTop(Entry entry) {
    auto at = entries_.begin();
    if (!entry.info.topmost) {
        at = std::find_if(entries_.begin(), entries_.end(),
                          [](const Entry& e) { return !e.info.topmost; });
    }
    DamageEntry(entry);
    entries_.insert(at, std::move(entry));
}

void StandaloneDisplay::TopLevelCreated(const TopLevelInfo& info, std::shared_ptr<Surface> surface) {
    std::lock_guard lock(mutex_);
    InsertAtTop(Entry{info, std::move(surface)});
}

void StandaloneDisplay::TopLevelChanged(const TopLevelInfo& info, std::shared_ptr<Surface> surface) {
    std::lock_guard lock(mutex_);
    auto it = FindEntry(info.hwnd);
    if (it == entries_.end()) {
        return;
    }
    DamageEntry(*it);
    const bool bandChanged = it->info.topmost != info.topmost;
    it->info = info;
    if (surface) {
        it->surface = std::move(surface);
    }
    DamageEntry(*it);
    if (bandChanged) {
        Entry moved = std::move(*it);
        entries_.erase(it);
        InsertAtTop(std::move(moved));
    }
}

void StandaloneDisplay::TopLevelDestroyed(HWND hwnd) {
    std::lock_guard lock(mutex_);
    auto it = FindEntry(hwnd);
    if (it == entries_.end()) {
        return;
    }
    DamageEntry(*it);
    entries_.erase(it);
    if (penCapture_ == hwnd) {
        penCapture_ = nullptr;
    }
}

bool StandaloneDisplay::Restack(HWND hwnd, HWND insertAfter) {
    std::lock_guard lock(mutex_);
    auto it = FindEntry(hwnd);
    if (it == entries_.end()) {
        return false;
    }
    Entry moved = std::move(*it);
    entries_.erase(it);
    if (insertAfter == HWND_TOPMOST) {
        moved.info.topmost = true;
    } else if (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM) {
        moved.info.topmost = false;
    }
    if (insertAfter == HWND_BOTTOM) {
        DamageEntry(moved);
        entries_.push_back(std::move(moved));
        return true;
    }
    auto below = FindEntry(insertAfter);
    if (below != entries_.end() && below->info.topmost == moved.info.topmost) {
        DamageEntry(moved);
        entries_.insert(below + 1, std::move(moved));
        return true;
    }
    InsertAtTop(std::move(moved));
    return true;
}

void StandaloneDisplay::SurfaceDamaged(HWND hwnd, const Region& area) {
    std::lock_guard lock(mutex_);
    auto it = FindEntry(hwnd);
    if (it == entries_.end() || !it->info.visible) {
        return;
    }
    compositor_.Damage(area.Offset(it->info.rect.left, it->info.rect.top).Intersect(it->info.rect));
}

UINT StandaloneDisplay::RegisterMessage(std::u16string_view name) {
    std::lock_guard lock(mutex_);
    const auto key = FoldName(name);
    if (auto it = messages_.find(key); it != messages_.end()) {
        return it->second;
    }
    if (nextMessage_ > 0xFFFF) {
        return 0;
    }
    messages_.emplace(key, nextMessage_);
    return nextMessage_++;
}

void StandaloneDisplay::CapturePen(HWND topLevel) {
    std::lock_guard lock(mutex_);
    penCapture_ = topLevel;
}

void StandaloneDisplay::ReleasePen() {
    std::lock_guard lock(mutex_);
    penCapture_ = nullptr;
}

Surface StandaloneDisplay::Screen() {
    std::lock_guard lock(mutex_);
    std::vector<CompositorLayer> layers;
    layers.reserve(entries_.size());
    for (const Entry& e : entries_) {
        layers.push_back(CompositorLayer{e.info.rect, e.info.visible,
                                         e.info.shape ? &*e.info.shape : nullptr, e.surface});
    }
    compositor_.Compose(layers);
    return compositor_.Screen();
}

void StandaloneDisplay::Pen(int x, int y, bool down) {
    HWND target = nullptr;
    Rect rect;
    {
        std::lock_guard lock(mutex_);
        auto it = penCapture_ != nullptr ? FindEntry(penCapture_) : entries_.end();
        if (it == entries_.end()) {
            it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
                const CompositorLayer layer{e.info.rect, e.info.visible,
                                            e.info.shape ? &*e.info.shape : nullptr, nullptr};
                return Compositor::Coverage(layer).Contains(x, y);
            });
        }
        if (it == entries_.end()) {
            return;
        }
        target = it->info.hwnd;
        rect = it->info.rect;
    }
    DeliverPen(target, x - rect.left, y - rect.top, down);
}

std::vector<HWND> StandaloneDisplay::ZOrder() {
    std::lock_guard lock(mutex_);
    std::vector<HWND> order;
    for (const Entry& e : entries_) {
        order.push_back(e.info.hwnd);
    }
    return order;
}

void StandaloneDisplay::Reset() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    penCapture_ = nullptr;
    compositor_.DamageAll();
}

} // namespace platform::ui
