#include "headunit/server/fat_image_mount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "headunit/server/fat_boot_sector.h"

namespace headunit {

namespace {

constexpr const char* kFuseDevice = "/dev/fuse";
constexpr const char* kDriver = "fusefat";
constexpr const char* kUnmountHelper = "fusermount";
// How long the end of the mount may take before it is detached and the driver ended.
constexpr auto kEndPatience = std::chrono::milliseconds(3000);
constexpr auto kStep = std::chrono::milliseconds(10);

// The full path of a program on PATH; empty when there is none.
std::string OnPath(const std::string& program, const char* pathVariable) {
    if (pathVariable == nullptr) {
        return {};
    }
    std::istringstream folders(pathVariable);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

// A field of /proc/self/mountinfo with its octal escapes (\040 for a space and the like) undone.
std::string Unescaped(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += char(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The last lines of fusefat's output, for a reason.
std::string Tail(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        lines.push_back(line);
        if (lines.size() > 3) {
            lines.erase(lines.begin());
        }
    }
    std::string tail;
    for (const std::string& l : lines) {
        tail += (tail.empty() ? "" : " / ") + l;
    }
    return tail;
}

std::string EndOf(int status) {
    if (WIFEXITED(status)) {
        return "ended with code " + std::to_string(WEXITSTATUS(status));
    }
    return "ended with signal " + std::to_string(WTERMSIG(status));
}

// Runs the unmount helper for a user other than root; true when it unmounted.
bool RunUnmountHelper(const std::string& mountPoint, bool lazy) {
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp(kUnmountHelper, kUnmountHelper, lazy ? "-uz" : "-u", mountPoint.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::string FatMountProblem() {
    return FatMountProblem(kFuseDevice, std::getenv("PATH"));
}

std::string FatMountProblem(const std::string& fuseDevice, const char* path) {
    const int fuse = open(fuseDevice.c_str(), O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        const int error = errno;
        return error == ENOENT
                   ? "the FUSE device " + fuseDevice +
                         " is missing (the kernel's fuse module is not loaded, or the container "
                         "was started without it)"
                   : "cannot open the FUSE device " + fuseDevice + ": " + std::strerror(error);
    }
    close(fuse);
    if (OnPath(kDriver, path).empty()) {
        return "fusefat is not installed (Debian package fusefat; scripts/setup.sh installs it)";
    }
    if (geteuid() != 0 && OnPath(kUnmountHelper, path).empty()) {
        return "fusermount is not installed (Debian package fuse3), which a user other than "
               "root needs to unmount";
    }
    return {};
}

bool IsMountPoint(const std::string& folder) {
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        // ID, parent ID, major:minor, root, then the mount point.
        std::istringstream fields(line);
        std::string skip;
        std::string point;
        fields >> skip >> skip >> skip >> skip >> point;
        found = found || Unescaped(point) == folder;
    }
    return found;
}

FatImageMount::FatImageMount(std::string image, std::string mountPoint, bool readOnly, pid_t pid)
    : image_(std::move(image)), mountPoint_(std::move(mountPoint)), readOnly_(readOnly), pid_(pid) {
}

std::unique_ptr<FatImageMount> FatImageMount::Start(const std::string& image,
                                                    const std::string& mountPoint, bool readOnly,
                                                    const std::string& logPath,
                                                    std::string& error) {
    error = FatMountProblem();
    if (!error.empty()) {
        return nullptr;
    }
    std::string problem;
    if (FatBitsOfImage(image, problem) == 0) {
        error = image + " is not a FAT16 or FAT32 image: " + problem;
        return nullptr;
    }
    if (mkdir(mountPoint.c_str(), 0755) != 0) {
        error = "cannot make the mount point " + mountPoint + ": " + std::strerror(errno);
        return nullptr;
    }
    // No attributes or names kept in the kernel's caches: they would answer for a pulled stick
    // for a moment as if it were there.
    const std::vector<std::string> args{kDriver,
                                        "-f",
                                        "-s",
                                        "-o",
                                        std::string(readOnly ? "ro" : "rw+") +
                                            ",attr_timeout=0,entry_timeout=0,negative_timeout=0",
                                        image,
                                        mountPoint};
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        rmdir(mountPoint.c_str());
        error = std::string("cannot start fusefat: ") + std::strerror(errno);
        return nullptr;
    }
    if (pid == 0) {
        // Ends with the server; out of the terminal's process group, so that a Ctrl-C meant
        // for the server does not unmount the disk under the programs.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDONLY);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, 0);
        dup2(log >= 0 ? log : null, 1);
        dup2(log >= 0 ? log : null, 2);
        execvp(kDriver, argv.data());
        _exit(127);
    }
    auto mount =
        std::unique_ptr<FatImageMount>(new FatImageMount(image, mountPoint, readOnly, pid));
    mount->logPath_ = logPath;
    return mount;
}

FatImageMount::~FatImageMount() {
    const auto end = Clock::now() + kEndPatience;
    bool lazy = false;
    while (!TryUnmount(lazy)) {
        if (Clock::now() >= end) {
            if (lazy) {
                // Files still open on a detached disk: its driver goes with the server anyway.
                kill(pid_, SIGKILL);
                Reap();
                rmdir(mountPoint_.c_str());
                return;
            }
            lazy = true;
            continue;
        }
        std::this_thread::sleep_for(kStep);
    }
}

bool FatImageMount::Reap() {
    if (pid_ <= 0) {
        return true;
    }
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) {
        return false;
    }
    if (state_ == State::Starting) {
        const std::string said = Tail(logPath_);
        problem_ = "fusefat " + EndOf(status) + " before the disk was mounted" +
                   (said.empty() ? "" : ": " + said);
    }
    pid_ = 0;
    return true;
}

FatImageMount::State FatImageMount::Poll() {
    if (state_ != State::Starting) {
        return state_;
    }
    if (IsMountPoint(mountPoint_)) {
        state_ = State::Mounted;
    } else if (Reap()) {
        state_ = State::Failed;
        rmdir(mountPoint_.c_str());
    }
    return state_;
}

bool FatImageMount::WaitMounted(std::chrono::milliseconds patience) {
    const auto end = Clock::now() + patience;
    while (Poll() == State::Starting && Clock::now() < end) {
        std::this_thread::sleep_for(kStep);
    }
    if (state_ == State::Starting) {
        problem_ = "the disk was not mounted within " + std::to_string(patience.count()) + " ms";
        return false;
    }
    return state_ == State::Mounted;
}

void FatImageMount::Pull() {
    if (pid_ <= 0 || (state_ != State::Mounted && state_ != State::Starting)) {
        return;
    }
    kill(pid_, SIGKILL);
    state_ = State::Pulled;
    // The kernel cuts the mount off when fusefat's device descriptor closes, as its process
    // ends: only then has the stick gone for every caller. A killed process ends in moments.
    const auto end = Clock::now() + kEndPatience;
    while (!Reap() && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool FatImageMount::Unmount(bool lazy) {
    if (geteuid() != 0) {
        return RunUnmountHelper(mountPoint_, lazy);
    }
    return umount2(mountPoint_.c_str(), (lazy ? MNT_DETACH : 0) | UMOUNT_NOFOLLOW) == 0 ||
           errno == EINVAL; // not mounted (any more)
}

bool FatImageMount::TryUnmount(bool lazy) {
    if (state_ == State::Unmounted || state_ == State::Failed) {
        return true;
    }
    if (state_ == State::Starting) {
        // Not yet up: stopped like a pulled stick, nothing was written yet.
        Pull();
    }
    if (IsMountPoint(mountPoint_) && !Unmount(lazy)) {
        return false;
    }
    // fusefat writes what it holds and marks the file system clean as it ends.
    if (!Reap()) {
        return false;
    }
    rmdir(mountPoint_.c_str());
    state_ = State::Unmounted;
    return true;
}

} // namespace headunit
