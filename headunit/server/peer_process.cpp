#include "headunit/server/peer_process.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Linux 6.5 and later; older headers lack the number.
#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace headunit {

uint64_t ProcessStartTime(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(file, text);
    // The command name in parentheses may hold spaces and parentheses: the fields that count
    // start after its last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    // State is field 3 and the start time field 22: 20 fields after the name.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) {
            return std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return 0;
}

PeerProcess PeerProcess::Of(const platform::display::PacketSocket& socket) {
    PeerProcess peer;
    peer.pid_ = socket.PeerPid().value_or(0);
    if (peer.pid_ <= 0) {
        peer.pid_ = 0;
        return peer;
    }
    int pidfd = -1;
    socklen_t length = sizeof pidfd;
    if (getsockopt(socket.Fd(), SOL_SOCKET, SO_PEERPIDFD, &pidfd, &length) == 0 && pidfd >= 0) {
        peer.pidfd_.Reset(pidfd);
        return peer;
    }
    peer.startTime_ = ProcessStartTime(peer.pid_);
    return peer;
}

bool PeerProcess::Signal(int signal) const {
    // kill(0) and kill(-1) would reach a whole group, and the server never ends itself or init.
    if (pid_ <= 1 || pid_ == getpid()) {
        return false;
    }
    if (pidfd_.Valid()) {
        return syscall(SYS_pidfd_send_signal, pidfd_.Get(), signal, nullptr, 0) == 0;
    }
    // Without a pidfd the pid is checked to still name the process that connected. A pid reused
    // between the check and the signal is not caught; pidfds are there since Linux 6.5.
    if (startTime_ == 0 || ProcessStartTime(pid_) != startTime_) {
        return false;
    }
    return kill(pid_, signal) == 0;
}

} // namespace headunit
