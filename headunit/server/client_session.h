// One connected client of the display server: its socket, who it is, and the packets waiting to
// go out. The server never blocks on a client: what the socket does not take now waits here, and
// a client that lets too much pile up is dropped.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/display_protocol.h"
#include "platform/display_socket.h"

namespace headunit {

using platform::display::FrameWriter;
using platform::display::IoResult;
using platform::display::PacketSocket;
using platform::display::Role;
using platform::display::UniqueFd;

class ClientSession {
public:
    static constexpr size_t kMaxQueuedPackets = 4096;
    static constexpr size_t kMaxQueuedBytes = 16 * 1024 * 1024;

    ClientSession(PacketSocket socket, uint32_t id, pid_t pid);

    uint32_t Id() const { return id_; }
    pid_t Pid() const { return pid_; }
    int Fd() const { return socket_.Fd(); }

    bool Greeted() const { return greeted_; }
    Role ClientRole() const { return role_; }
    // The process tag of a program (0 for the control command).
    uint32_t Tag() const { return tag_; }
    void Greet(Role role, uint32_t tag);

    // Queues a frame (sending at once when nothing waits); false when the client lags too far.
    bool Queue(FrameWriter& frame, UniqueFd fd = {});
    // Sends what waits, as far as the socket takes it; false when the client has gone.
    bool Flush();
    bool WantsWrite() const { return !out_.empty(); }

    IoResult Receive(std::vector<uint8_t>& packet, std::vector<UniqueFd>& fds);

    // Marked for removal at the end of the server's turn.
    bool dropped = false;

private:
    struct Packet {
        std::vector<uint8_t> bytes;
        UniqueFd fd;
    };

    PacketSocket socket_;
    uint32_t id_;
    pid_t pid_;
    bool greeted_ = false;
    Role role_ = Role::Control;
    uint32_t tag_ = 0;
    std::deque<Packet> out_;
    size_t outBytes_ = 0;
};

} // namespace headunit
