// The process at the other end of a connection, as it was when it connected. A pid alone names
// whichever process has it now: a peer that hands its socket to another process and ends leaves a
// pid that the kernel may give to an innocent one. The process is held by a pidfd where the kernel
// gives one for the socket (SO_PEERPIDFD), else by its pid and start time, checked before every
// signal.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/display_socket.h"
#include "platform/unique_fd.h"

namespace headunit {

class PeerProcess {
public:
    PeerProcess() = default;
    // The peer of a connected socket (nothing known when the kernel tells nothing).
    static PeerProcess Of(const platform::display::PacketSocket& socket);

    // The pid it had when it connected; 0 when unknown.
    pid_t Pid() const { return pid_; }
    // Sends a signal to that very process: false when it has ended (also when its pid now
    // belongs to another), or when it is unknown, the server itself or init.
    bool Signal(int signal) const;

private:
    pid_t pid_ = 0;
    platform::UniqueFd pidfd_;
    uint64_t startTime_ = 0; // in clock ticks after boot, when no pidfd could be had
};

// A process's start time (field 22 of /proc/PID/stat), 0 when it has none.
uint64_t ProcessStartTime(pid_t pid);

} // namespace headunit
