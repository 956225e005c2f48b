// The display of a process connected to the display server: top-level windows are registered
// with the server, their surfaces live in shared memory, and searches, posts, sends, registered
// messages, z-order and pen capture reach every process of the head unit.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "server_connection.h"
#include "ui/display_backend.h"
#include "ui/thread_queue.h"

namespace platform::connected {

class ConnectedDisplay : public ui::DisplayBackend {
public:
    explicit ConnectedDisplay(std::shared_ptr<ServerConnection> server);
    ~ConnectedDisplay() override;

    uint32_t ProcessTag() override;
    std::shared_ptr<Surface> AllocateSurface(HWND hwnd, int width, int height) override;
    void TopLevelCreated(const ui::TopLevelInfo& info, std::shared_ptr<Surface> surface) override;
    void TopLevelChanged(const ui::TopLevelInfo& info, std::shared_ptr<Surface> surface) override;
    void TopLevelDestroyed(HWND hwnd) override;
    bool Restack(HWND hwnd, HWND insertAfter) override;
    void SurfaceDamaged(HWND hwnd, const Region& area) override;
    HWND FindRemoteWindow(std::optional<std::u16string_view> className,
                          std::optional<std::u16string_view> title) override;
    bool IsRemoteWindow(HWND hwnd) override;
    std::vector<ui::RemoteWindow> RemoteWindows() override;
    bool IsRemoteWindowVisible(HWND hwnd) override;
    bool ShowRemoteWindow(HWND hwnd, int command) override;
    DWORD PostRemote(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    ui::RemoteAnswer SendRemote(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                ULONG_PTR copyDataCode, std::span<const uint8_t> copyData,
                                clock::Millis deadline, bool abortIfHung) override;
    UINT RegisterMessage(std::u16string_view name) override;
    void CapturePen(HWND topLevel) override;
    void ReleasePen() override;
    void PostsTaken(size_t count) override;

private:
    // What the display keeps of a top-level window of this process: the queue of the thread that
    // made it (where messages from other processes go) and the descriptor of a new surface that
    // has not yet travelled to the server.
    struct Local {
        std::weak_ptr<ui::ThreadQueue> queue;
        platform::UniqueFd pendingSurface;
        int surfaceWidth = 0;
        int surfaceHeight = 0;
    };

    bool Own(HWND hwnd) const;
    // TopLevelCreated or TopLevelChanged, with the new surface when there is one.
    template <class F> void SendTopLevel(const ui::TopLevelInfo& info, bool newSurface);
    std::shared_ptr<ui::ThreadQueue> QueueOf(HWND hwnd);
    // What the server knows of another program's window; nothing when the server does not answer
    // or the window is this process's own.
    std::optional<display::frames::QueryWindow::Answer> QueryRemote(HWND hwnd);

    // Events, on the connection's reader thread: one handler for each of the frame table's
    // program events (platform/display_protocol.h).
    void OnEvent(Frame& frame);
    void On(const display::frames::DeliverPost& post, Frame& frame);
    void On(const display::frames::DeliverPen& pen, Frame& frame);
    void On(const display::frames::DeliverShow& show, Frame& frame);
    void On(const display::frames::DeliverRestacked& restacked, Frame& frame);
    // A call channel another program opened to a window of this one; it comes in the frame.
    void On(const display::frames::DeliverChannel& channel, Frame& frame);
    // Another program moved a window of this one between the bands (on the dispatcher thread).
    static void OnRestacked(HWND hwnd, bool topmost);
    // The server has gone: the threads with windows end their message loops.
    void OnServerLost();
    // Events that need the window manager go to the dispatcher thread, so the reader never
    // waits for the window manager's lock.
    void Dispatch(std::function<void()> task);
    void DispatchLoop();

    std::shared_ptr<ServerConnection> server_;

    std::mutex mutex_;
    std::unordered_map<uint64_t, Local> windows_;
    std::map<std::u16string, UINT> registered_; // folded names already asked for
    // Posts from other programs that left this program's queues and that the server has not yet
    // been told of: told in batches, so the server's count runs at most a batch high.
    std::atomic<size_t> postsTaken_ = 0;

    std::mutex taskMutex_;
    std::condition_variable taskReady_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread dispatcher_;
};

} // namespace platform::connected
