// A program's connection to the display server: requests that wait for their reply, one-way
// notices, and the events the server delivers. One reader thread receives everything; it never
// takes a lock of the window manager, so a thread that holds that lock while it waits for a
// reply is always answered.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/display_protocol.h"
#include "platform/display_socket.h"

namespace platform::connected {

struct Frame {
    display::FrameType type = display::FrameType::Reply;
    uint32_t request = 0;
    std::vector<uint8_t> body;
    std::vector<platform::UniqueFd> fds;
};

class ServerConnection {
public:
    // Connects and greets the server; null, with why, when nothing answers at path or the server
    // refuses this program.
    static std::shared_ptr<ServerConnection> Connect(const std::string& path, std::string& why);
    ~ServerConnection();

    uint32_t ProcessTag() const { return tag_; }
    // Why the server dropped this program, once it said so (its Farewell); else empty.
    std::string FarewellReason();

    // A one-way notice (a program request of the frame table); false when the connection is
    // gone.
    template <class F> bool Notify(const F& frame, std::span<const int> fds = {}) {
        static_assert(display::ProgramRequests::Contains(F::kType), "not a program's frame");
        return Write(display::Encode(frame), fds);
    }
    // A request and its reply; nothing when the connection is gone.
    std::optional<Frame> Request(std::vector<uint8_t> packet, std::span<const int> fds = {});
    // A request of display::frames and its answer; nothing when the connection is gone or the
    // reply is no F::Answer. The descriptors that came with the reply go to `fds` when given.
    template <class F>
    std::optional<typename F::Answer> Ask(const F& frame,
                                          std::vector<platform::UniqueFd>* fds = nullptr) {
        static_assert(display::ProgramRequests::Contains(F::kType), "not a program's frame");
        auto reply = Request(display::Encode(frame));
        if (!reply) {
            return std::nullopt;
        }
        if (fds != nullptr) {
            *fds = std::move(reply->fds);
        }
        return display::Decode<typename F::Answer>(reply->body);
    }

    // Events (the frame table's program events), on the reader thread. Set once, before
    // windows exist.
    using EventHandler = std::function<void(Frame&)>;
    void SetEventHandler(EventHandler onEvent);
    // Called once, on the reader thread, when the server closes the connection or breaks the
    // protocol; every request waiting then has failed. Set once, before windows exist.
    using LostHandler = std::function<void()>;
    void SetLostHandler(LostHandler onLost);

    explicit ServerConnection(display::PacketSocket socket, uint32_t tag);

private:
    void ReadLoop();
    bool Write(const std::vector<uint8_t>& packet, std::span<const int> fds);
    void FailPending();

    display::PacketSocket socket_;
    const uint32_t tag_;
    std::mutex writeMutex_;

    std::mutex mutex_;
    bool alive_ = true;
    std::string farewell_;
    uint32_t nextRequest_ = 1;
    std::map<uint32_t, std::function<void(std::optional<Frame>)>> pending_;
    EventHandler onEvent_;
    LostHandler onLost_;
    std::thread reader_;
};

// The process's connection, made at the first call when a server is found; null when the
// process runs standalone. Never destroyed: threads may use it while the process ends. A process
// whose display is given (HEADUNIT_DISPLAY) and that cannot connect ends there.
std::shared_ptr<ServerConnection> TheServer();

// The exit code of a program that ends because its head unit refused it or went away, as the
// headunit command's for "no head unit running".
inline constexpr int kExitWithoutHeadUnit = 3;
// Ends the process at once, the reason on standard error: its streams are flushed, nothing else
// runs (other threads may be using what destructors would tear down).
[[noreturn]] void EndWithoutHeadUnit(const std::string& why);

} // namespace platform::connected
