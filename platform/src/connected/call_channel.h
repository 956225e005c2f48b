// Sends to windows of other programs travel on call channels: a socket pair that the display
// server makes once for a sending thread and a window and hands to both programs. The request
// goes to the window's own thread, which reads its channels itself whenever it waits for
// messages, and the sending thread reads the answer itself while it waits, answering sends made
// to it meanwhile: one hop each way and no thread in between, as in a plain socket ping-pong.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include <windows.h>

#include "server_connection.h"
#include "ui/display_backend.h"
#include "ui/thread_queue.h"

namespace platform::connected {

// A send to a window of another program.
struct RemoteCall {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool hasCopyData = false;
    ULONG_PTR copyDataCode = 0;
    std::span<const uint8_t> copyData;
    clock::Millis deadline = clock::kForever;
    bool abortIfHung = false;
};

// Sends from the calling thread and waits for the answer until the call's deadline. The error is
// ERROR_INVALID_WINDOW_HANDLE when no window took it (it has gone, or its program has), and
// ERROR_TIMEOUT when the answer did not come in time (it is dropped when it comes) or when, with
// abortIfHung, an earlier call has waited for its answer for ui::ThreadQueue::kHungAfter.
ui::RemoteAnswer CallRemote(ServerConnection& server, const RemoteCall& call);

// The receiving end of a call channel, read by the thread of the window it was opened for.
class IncomingChannel : public ui::WatchedDescriptor,
                        public std::enable_shared_from_this<IncomingChannel> {
public:
    // The queue of the thread that owns a window of this program, or null.
    using QueueOf = std::function<std::shared_ptr<ui::ThreadQueue>(HWND)>;
    // Told when the channel goes (closed by its caller, or never taken), so that the server counts
    // the channels each caller holds open.
    using Closed = std::function<void()>;

    IncomingChannel(display::PacketSocket socket, QueueOf queueOf, Closed closed)
        : socket_(std::move(socket)), queueOf_(std::move(queueOf)), closed_(std::move(closed)) {}
    ~IncomingChannel() override {
        if (closed_) {
            closed_();
        }
    }
    IncomingChannel(const IncomingChannel&) = delete;
    IncomingChannel& operator=(const IncomingChannel&) = delete;

    int Fd() const override { return socket_.Fd(); }
    bool Read(ui::ThreadQueue& queue) override;
    // The answer to a call; delivered false when no window took it.
    void Answer(uint32_t call, bool delivered, int64_t result);

private:
    bool Acceptable(const display::frames::Send& send, ui::ThreadQueue& queue) const;

    std::mutex writeMutex_;
    display::PacketSocket socket_;
    QueueOf queueOf_;
    Closed closed_;
};

} // namespace platform::connected
