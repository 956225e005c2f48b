// The display server's socket: where it lives, and packets with descriptors over it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace platform::display {

// The socket of the display server a client should use: the path in HEADUNIT_DISPLAY, else
// "display.sock" in the private runtime folder. "none" in HEADUNIT_DISPLAY means standalone.
inline constexpr const char* kDisplayVariable = "HEADUNIT_DISPLAY";
inline constexpr const char* kSocketName = "display.sock";
std::optional<std::string> DisplaySocketPath();
// True when HEADUNIT_DISPLAY names a socket explicitly.
bool DisplayRequested();

using platform::UniqueFd;

enum class IoResult {
    Done,       // one packet sent or received
    WouldBlock, // nothing now (non-blocking use)
    Closed,     // the peer has gone
    Oversized,  // a packet longer than kMaxFrameBytes, or with too many descriptors
    Failed,
};

// A connected SOCK_SEQPACKET socket: each send is one packet, each receive one whole packet.
class PacketSocket {
public:
    PacketSocket() = default;
    explicit PacketSocket(UniqueFd fd) : fd_(std::move(fd)) {}

    bool Valid() const { return fd_.Valid(); }
    int Fd() const { return fd_.Get(); }
    void Close() { fd_.Reset(); }
    // Ends both directions; a thread blocked in Receive returns Closed.
    void Shutdown();

    // Sends one packet with descriptors (duplicated into the peer). With wait false, answers
    // WouldBlock instead of waiting for room.
    IoResult Send(std::span<const uint8_t> packet, std::span<const int> fds, bool wait);
    // Receives one packet into `packet` (resized) and its descriptors into `fds`.
    IoResult Receive(std::vector<uint8_t>& packet, std::vector<UniqueFd>& fds, bool wait);

    // The peer's credentials (SO_PEERCRED).
    std::optional<uid_t> PeerUid() const;
    std::optional<pid_t> PeerPid() const;

private:
    UniqueFd fd_;
};

// Connects to a server socket and checks that the server runs as this user; an invalid socket
// when nothing listens there or the check fails.
PacketSocket ConnectDisplay(const std::string& path);

// A listening socket at path (mode 0600). Refuses a path where a server answers; a stale socket
// file of a server that has gone is replaced. Sets error on failure.
UniqueFd ListenDisplay(const std::string& path, std::string& error);

// True when the path fits a Unix socket address.
bool FitsSocketAddress(const std::string& path);

} // namespace platform::display
