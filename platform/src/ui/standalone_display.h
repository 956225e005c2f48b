// The display of a process that runs without a display server: its own top-level windows on a
// window stack, composed into a local 800 x 480 screen; posts, sends and searches reach only this
// process.
#pragma once

#include <mutex>
#include <vector>

#include "display_backend.h"
#include "platform/message_registry.h"
#include "platform/window_stack.h"

namespace platform::ui {

class StandaloneDisplay : public DisplayBackend {
public:
    StandaloneDisplay();

    uint32_t ProcessTag() override { return 1; }
    std::shared_ptr<Surface> AllocateSurface(HWND hwnd, int width, int height) override;
    void TopLevelCreated(const TopLevelInfo& info, std::shared_ptr<Surface> surface) override;
    void TopLevelChanged(const TopLevelInfo& info, std::shared_ptr<Surface> surface) override;
    void TopLevelDestroyed(HWND hwnd) override;
    bool Restack(HWND hwnd, HWND insertAfter) override;
    void SurfaceDamaged(HWND hwnd, const Region& area) override;
    HWND FindRemoteWindow(std::optional<std::u16string_view>,
                          std::optional<std::u16string_view>) override {
        return nullptr;
    }
    bool IsRemoteWindow(HWND) override { return false; }
    bool IsRemoteWindowVisible(HWND) override { return false; }
    bool ShowRemoteWindow(HWND, int) override { return false; }
    DWORD PostRemote(HWND, UINT, WPARAM, LPARAM) override { return ERROR_INVALID_WINDOW_HANDLE; }
    RemoteAnswer SendRemote(HWND, UINT, WPARAM, LPARAM, ULONG_PTR, std::span<const uint8_t>,
                            clock::Millis, bool) override {
        return RemoteAnswer{ERROR_INVALID_WINDOW_HANDLE, 0};
    }
    UINT RegisterMessage(std::u16string_view name) override;
    void CapturePen(HWND topLevel) override;
    void ReleasePen() override;

    // The composed screen, brought up to date.
    Surface Screen();
    // Pen at screen coordinates: to the capturing top-level window, else the topmost shown one
    // under the point.
    void Pen(int x, int y, bool down);
    // The top-level windows, topmost first.
    std::vector<HWND> ZOrder();
    // Forgets every window and recomposes the whole screen (tests).
    void Reset();

private:
    std::mutex mutex_;
    WindowStack stack_; // this process's windows, all of owner ProcessTag()
    MessageRegistry messages_;
};

} // namespace platform::ui
