#include "headunit/server/fresh_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/temporary_folder.h"

namespace headunit {
namespace {

constexpr std::string_view kLockSuffix = ".lock";
// Names are unique by mkostemps; a few tries cover a sweep that holds a new lock for a moment.
constexpr int kMakeAttempts = 16;

std::string TemporaryParent() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The descriptor still names the file at path: no one removed or replaced it since it was opened.
bool StillNames(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Takes the lock without waiting and checks that it is the lock of that name.
bool TakeLock(int fd, const std::string& path) {
    return flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNames(fd, path);
}

// A folder of this user, not a link: only such a root is ever removed.
bool IsOwnFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

} // namespace

FreshRoot::FreshRoot(std::string path, platform::UniqueFd lock)
    : path_(std::move(path)), lock_(std::move(lock)) {}

FreshRoot::FreshRoot(FreshRoot&& other) noexcept
    : path_(std::exchange(other.path_, {})), lock_(std::move(other.lock_)) {}

FreshRoot& FreshRoot::operator=(FreshRoot&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
        lock_ = std::move(other.lock_);
    }
    return *this;
}

FreshRoot::~FreshRoot() {
    Remove();
}

// The root goes while its lock is still held, so no sweep can see it half removed; then the lock
// file, then the lock.
void FreshRoot::Remove() {
    if (path_.empty()) {
        return;
    }
    platform::RemoveTree(path_);
    unlink((path_ + std::string(kLockSuffix)).c_str());
    lock_.Reset();
    path_.clear();
}

std::optional<FreshRoot> FreshRoot::Make(std::string_view prefix, std::string parent) {
    if (parent.empty()) {
        parent = TemporaryParent();
    }
    SweepStale(prefix, parent);
    for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
        std::string lockPath =
            parent + "/" + std::string(prefix) + "-XXXXXX" + std::string(kLockSuffix);
        // Close-on-exec: a program the server starts must never hold the server's lock.
        platform::UniqueFd lock(mkostemps(lockPath.data(), int(kLockSuffix.size()), O_CLOEXEC));
        if (!lock.Valid()) {
            return std::nullopt;
        }
        if (!TakeLock(lock.Get(), lockPath)) {
            continue; // a sweep took it in between and removed it
        }
        std::string root = lockPath.substr(0, lockPath.size() - kLockSuffix.size());
        if (mkdir(root.c_str(), 0700) != 0) {
            // A folder of that name without a lock (an older run's): leave it, take another name.
            unlink(lockPath.c_str());
            if (errno == EEXIST) {
                continue;
            }
            return std::nullopt;
        }
        return FreshRoot(std::move(root), std::move(lock));
    }
    return std::nullopt;
}

int FreshRoot::SweepStale(std::string_view prefix, const std::string& parent) {
    DIR* folder = opendir(parent.c_str());
    if (folder == nullptr) {
        return 0;
    }
    const std::string start = std::string(prefix) + "-";
    int removed = 0;
    int looked = 0;
    while (dirent* entry = readdir(folder)) {
        if (++looked > kSweepBound) {
            break;
        }
        const std::string_view name = entry->d_name;
        if (name.substr(0, start.size()) != start || !EndsWith(name, kLockSuffix)) {
            continue;
        }
        const std::string lockPath = parent + "/" + std::string(name);
        platform::UniqueFd lock(open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!lock.Valid() || fstat(lock.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid() || !TakeLock(lock.Get(), lockPath)) {
            continue; // another's, or held by a live server
        }
        const std::string root = lockPath.substr(0, lockPath.size() - kLockSuffix.size());
        if (IsOwnFolder(root)) {
            platform::RemoveTree(root);
        }
        unlink(lockPath.c_str());
        ++removed;
    }
    closedir(folder);
    return removed;
}

} // namespace headunit
