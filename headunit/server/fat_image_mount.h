// A FAT16 or FAT32 image mounted at a folder with fusefat, as the head unit's USB disk: the
// programs then meet a real FAT file system (short and long names, FAT directory order, names
// found without regard to case) that the server can make vanish as a pulled stick does.
//
// fusefat runs in the foreground as a child of the server, single-threaded (its write support is
// young, and one request at a time is what it was written for), and ends with the server
// (PR_SET_PDEATHSIG), so no mount outlives the head unit with a driver behind it. A clean unmount
// lets fusefat write what it holds and mark the file system clean before the image counts as free.
// Killing it is the pull: every access then fails at once (ENOTCONN), as the kernel aborts the
// connection.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/unique_fd.h"

namespace headunit {

// Why FAT images cannot be mounted here, naming what is missing (the FUSE device, fusefat, the
// unmount helper for a user other than root); empty when they can.
std::string FatMountProblem();
// The same for a FUSE device path and a PATH of the caller's (for the tests).
std::string FatMountProblem(const std::string& fuseDevice, const char* pathVariable);

// True when folder is a mount point (from /proc/self/mountinfo, without touching the mount, which
// may belong to a driver that no longer answers).
bool IsMountPoint(const std::string& folder);

class FatImageMount {
public:
    using Clock = std::chrono::steady_clock;

    // Starts fusefat on the image at mountPoint, an empty folder it makes (and removes again
    // when the mount ends). readOnly mounts it as a write-protected stick. fusefat's own output
    // goes to logPath. Nothing, with a reason, when it cannot start.
    static std::unique_ptr<FatImageMount> Start(const std::string& image,
                                                const std::string& mountPoint, bool readOnly,
                                                const std::string& logPath, std::string& error);
    // Ends the mount however it stands: unmounted when it can be, else detached, the driver ended.
    ~FatImageMount();
    FatImageMount(const FatImageMount&) = delete;
    FatImageMount& operator=(const FatImageMount&) = delete;

    enum class State { Starting, Mounted, Failed, Pulled, Unmounted };
    // Starting: whether the mount has come up or fusefat has ended without one (then Failed, with
    // the reason in Problem()). Never touches the mount itself.
    State Poll();
    // Polls until the mount is up, fusefat fails or the patience runs out; true when mounted.
    bool WaitMounted(std::chrono::milliseconds patience);
    State Current() const { return state_; }
    const std::string& Problem() const { return problem_; }

    // The stick is pulled: fusefat ends at once, and every access to the mount fails from now on.
    void Pull();
    // One try at a clean unmount (lazy: detached even while files are open, for a pulled disk or
    // as a last resort). True once the mount is gone and fusefat has ended: the image is whole
    // and free.
    bool TryUnmount(bool lazy);

    // fusefat's process while it runs (0 after), which the serve command leaves to this object:
    // it neither reaps it nor ends it with the programs.
    pid_t DriverPid() const { return pid_; }
    const std::string& Image() const { return image_; }
    const std::string& MountPoint() const { return mountPoint_; }
    bool ReadOnly() const { return readOnly_; }

private:
    FatImageMount(std::string image, std::string mountPoint, bool readOnly, pid_t pid);
    // Reaps fusefat when it has ended; true when it has.
    bool Reap();
    void Signal(int signal) const;
    bool Unmount(bool lazy);

    std::string image_;
    std::string mountPoint_;
    bool readOnly_;
    pid_t pid_;
    platform::UniqueFd pidfd_;
    State state_ = State::Starting;
    std::string problem_;
    std::string logPath_;
};

} // namespace headunit
