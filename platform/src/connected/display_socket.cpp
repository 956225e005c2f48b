/*
 * Carries frames between programs and the display server over Unix sequenced-packet sockets.
 * DisplaySocketPath picks the socket's path from the display variable or the runtime folder.
 * ConnectDisplay is the client side and keeps only a server run by the same user; ListenDisplay is
 * the server side and clears a socket left by a server that has gone. PacketSocket moves one whole
 * record per call, with descriptors carried as SCM_RIGHTS data, and turns errno into an IoResult
 * so callers can tell done, closed, oversized and would-block apart. ListenDisplay uses
 * ConnectDisplay to test whether a live server still holds the path.
 */
#include "platform/display_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/display_protocol.h"
#include "platform/runtime_dir.h"

namespace platform::display {

namespace {

// FitsSocketAddress is checked first, so the copy of size()+1 bytes with its NUL always fits: on
// Linux, with a 108-byte sun_path, a 107-character path copies exactly 108 bytes.
bool MakeAddress(const std::string& path, sockaddr_un& address) {
    if (!FitsSocketAddress(path)) {
        return false;
    }
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// SO_PEERCRED gives the credentials the peer had when it connected or listened; nothing when the
// query fails, for example on a descriptor that is not a socket.
std::optional<ucred> PeerCredentials(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) {
        return std::nullopt;
    }
    return credentials;
}

} // namespace

// A non-empty display variable wins; its value "none" turns the display off outright, with no
// fallback to the runtime folder. Otherwise the path is the runtime folder plus kSocketName, and
// there is nothing without a runtime folder.
std::optional<std::string> DisplaySocketPath() {
    if (const char* value = std::getenv(kDisplayVariable); value != nullptr && *value != 0) {
        if (std::string_view(value) == "none") {
            return std::nullopt;
        }
        return std::string(value);
    }
    auto runtime = RuntimeDirectory();
    if (!runtime) {
        return std::nullopt;
    }
    return *runtime + "/" + kSocketName;
}

// True only when the variable names a display explicitly; the default runtime-folder path does not
// count, which lets TheServer run standalone when nothing serves there.
bool DisplayRequested() {
    const char* value = std::getenv(kDisplayVariable);
    return value != nullptr && *value != 0 && std::string_view(value) != "none";
}

// Strictly less than sun_path's size, so the terminating NUL still fits.
bool FitsSocketAddress(const std::string& path) {
    return !path.empty() && path.size() < sizeof(sockaddr_un::sun_path);
}

// shutdown, not close: the descriptor stays owned, but a thread blocked in Receive wakes to
// end-of-stream and gets Closed, which is how the connection's destructor stops its reader.
void PacketSocket::Shutdown() {
    if (fd_.Valid()) {
        shutdown(fd_.Get(), SHUT_RDWR);
    }
}

IoResult PacketSocket::Send(std::span<const uint8_t> packet, std::span<const int> fds, bool wait) {
    if (!fd_.Valid()) {
        return IoResult::Closed;
    }
    if (packet.size() > kMaxFrameBytes || fds.size() > kMaxFrameFds) {
        return IoResult::Oversized;
    }
    // iovec's base is not const; sendmsg only reads it.
    iovec io{const_cast<uint8_t*>(packet.data()), packet.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // The buffer has room for the largest allowed count, but msg_controllen covers only the
    // descriptors given: two descriptors give CMSG_SPACE(8).
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFrameFds)] = {};
    if (!fds.empty()) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE, reported as Closed, instead of
    // raising SIGPIPE.
    const int flags = MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT);
    for (;;) {
        const ssize_t sent = sendmsg(fd_.Get(), &message, flags);
        if (sent >= 0) {
            return IoResult::Done;
        }
        // A signal came before anything was sent; the same record is tried again.
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return IoResult::WouldBlock;
        }
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) {
            return IoResult::Closed;
        }
        return IoResult::Failed;
    }
}

IoResult PacketSocket::Receive(std::vector<uint8_t>& packet, std::vector<UniqueFd>& fds,
                               bool wait) {
    // Cleared first, so no descriptors from an earlier call are left behind on any early return.
    fds.clear();
    if (!fd_.Valid()) {
        return IoResult::Closed;
    }
    // One byte more than a frame may hold, so that an oversized packet shows as truncated.
    packet.resize(kMaxFrameBytes + 1);
    iovec io{packet.data(), packet.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // Room for four descriptors beyond the limit: a few too many are received and caught by the
    // count check below, more by MSG_CTRUNC; both end as Oversized.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * (kMaxFrameFds + 4))] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    // MSG_CMSG_CLOEXEC keeps received descriptors out of programs this process executes.
    const int flags = MSG_CMSG_CLOEXEC | (wait ? 0 : MSG_DONTWAIT);
    ssize_t received;
    do {
        received = recvmsg(fd_.Get(), &message, flags);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        packet.clear();
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return IoResult::WouldBlock;
        }
        return errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
    }
    // Every descriptor that arrived is owned (and so closed) whatever happens to the packet.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        // The data length divided by the size of an int: a cmsg_len of CMSG_LEN(12) holds three
        // descriptors.
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            fds.emplace_back(fd);
        }
    }
    // A zero-length read is the peer's end of stream; descriptors gathered above are still owned
    // and closed with fds.
    if (received == 0) {
        packet.clear();
        return IoResult::Closed;
    }
    // Clearing fds closes every received descriptor through UniqueFd.
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || fds.size() > kMaxFrameFds) {
        packet.clear();
        fds.clear();
        return IoResult::Oversized;
    }
    packet.resize(size_t(received));
    return IoResult::Done;
}

std::optional<uid_t> PacketSocket::PeerUid() const {
    auto credentials = PeerCredentials(fd_.Get());
    if (!credentials) {
        return std::nullopt;
    }
    return credentials->uid;
}

std::optional<pid_t> PacketSocket::PeerPid() const {
    auto credentials = PeerCredentials(fd_.Get());
    if (!credentials) {
        return std::nullopt;
    }
    return credentials->pid;
}

PacketSocket ConnectDisplay(const std::string& path) {
    sockaddr_un address;
    if (!MakeAddress(path, address)) {
        return {};
    }
    UniqueFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        return {};
    }
    int result;
    do {
        result = connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        return {};
    }
    PacketSocket socket(std::move(fd));
    // A server of another user could read everything the programs send.
    if (socket.PeerUid() != getuid()) {
        return {};
    }
    return socket;
}

UniqueFd ListenDisplay(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!MakeAddress(path, address)) {
        error = "the socket path is too long for a Unix socket: " + path;
        return {};
    }
    struct stat info;
    // lstat does not follow a link, so a symbolic link at the path counts as something other than
    // a socket.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            error = "something other than a socket is in the way: " + path;
            return {};
        }
        // Only a server of this user that accepts counts as live; when the connection cannot be
        // made, the socket is treated as stale and removed.
        if (ConnectDisplay(path).Valid()) {
            error = "a head unit already serves at " + path;
            return {};
        }
        unlink(path.c_str()); // left behind by a server that has gone
    }
    UniqueFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid()) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return {};
    }
    // Only the owner may connect, on top of the private folder and the peer check.
    const mode_t previous = umask(0177);
    const int bound = bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    umask(previous);
    if (bound != 0 || listen(fd.Get(), 64) != 0) {
        error = "cannot listen at " + path + ": " + std::strerror(errno);
        return {};
    }
    return fd;
}

} // namespace platform::display
