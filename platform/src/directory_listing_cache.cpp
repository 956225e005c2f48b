// The per-process cache of directory listings (see directory_listing_cache.h for the design).
#include "directory_listing_cache.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace platform {

namespace {

// What changes a directory's entries, or ends the directory (IN_ONLYDIR: a watch never lands on a
// file). The queue's overflow and a removed watch are reported without asking.
constexpr uint32_t kWatchEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                  IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_ONLYDIR;

// Reads of the inotify queue before a reuse; a queue that keeps filling for longer (someone
// changing watched directories without pause) drops every listing instead.
constexpr int kMaxDrainReads = 64;

} // namespace

void DirectoryListing::Add(std::string_view name, unsigned char type) {
    slots_.push_back({uint32_t(names_.size()), type});
    names_.append(name);
    names_.push_back('\0');
}

DirectoryListingCache::DirectoryListingCache(Limits limits, InotifyOpener openInotify)
    : limits_(limits), openInotify_(openInotify) {}

DirectoryListingCache& DirectoryListingCache::Process() {
    // Built on first use, so it outlives every static object that searches.
    static DirectoryListingCache cache(Limits{});
    return cache;
}

int DirectoryListingCache::OpenInotify() {
    return inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

bool DirectoryListingCache::IsWatchable(long fsType) {
    switch (fsType) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case TMPFS_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

DirectoryRead DirectoryListingCache::Read(DIR* dir, const struct stat& info, long fsType) {
    if (!IsWatchable(fsType)) {
        return {};
    }
    const std::lock_guard lock(mutex_);
    if (!EnsureInotify()) {
        return {};
    }
    DropChanged();
    for (auto cached = cached_.begin(); cached != cached_.end(); ++cached) {
        if (cached->device == info.st_dev && cached->inode == info.st_ino) {
            cached_.splice(cached_.begin(), cached_, cached);
            return {cached->entries, true};
        }
    }
    return ReadAndKeep(dir, info);
}

bool DirectoryListingCache::EnsureInotify() {
    if (inotify_.Valid() && owner_ == getpid()) {
        return true;
    }
    if (inotify_.Valid()) {
        // A forked child shares the parent's queue: reading it would take the parent's events.
        // Its own descriptor goes, and so do the listings, whose watches are the parent's.
        inotify_.Reset();
        cached_.clear();
    }
    if (unavailable_) {
        return false;
    }
    const int fd = openInotify_();
    if (fd < 0) {
        unavailable_ = true;
        return false;
    }
    inotify_.Reset(fd);
    owner_ = getpid();
    return true;
}

void DirectoryListingCache::DropChanged() {
    alignas(inotify_event) char buffer[4096];
    for (int reads = 0; reads < kMaxDrainReads; ++reads) {
        const ssize_t length = read(inotify_.Get(), buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length <= 0) {
            if (length < 0 && errno != EAGAIN) {
                DropAll(); // the queue could not be read: no listing can be trusted
            }
            return;
        }
        size_t at = 0;
        while (at + sizeof(inotify_event) <= size_t(length)) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            at += sizeof event + event.len;
            if (event.mask & IN_Q_OVERFLOW) {
                DropAll();
                continue;
            }
            // Any event of a watch ends its listing, IN_IGNORED too: the watch is gone.
            for (auto cached = cached_.begin(); cached != cached_.end(); ++cached) {
                if (cached->watch == event.wd) {
                    Drop(cached);
                    break;
                }
            }
        }
    }
    DropAll();
}

void DirectoryListingCache::DropAll() {
    while (!cached_.empty()) {
        Drop(cached_.begin());
    }
}

void DirectoryListingCache::Drop(std::list<Cached>::iterator cached) {
    // Fails harmlessly when the kernel already removed the watch (directory deleted, unmounted).
    inotify_rm_watch(inotify_.Get(), cached->watch);
    cached_.erase(cached);
}

DirectoryRead DirectoryListingCache::ReadAndKeep(DIR* dir, const struct stat& info) {
    // The watch goes on the very directory that dir reads (not on whatever its path names by now),
    // and before the read, so that a change during the read is reported.
    const std::string self = "/proc/self/fd/" + std::to_string(dirfd(dir));
    const int watch = inotify_add_watch(inotify_.Get(), self.c_str(), kWatchEvents);
    if (watch < 0) {
        return {};
    }
    // A directory already deleted may have had its last event before the watch: not kept.
    struct stat now;
    if (fstat(dirfd(dir), &now) != 0 || now.st_nlink == 0) {
        inotify_rm_watch(inotify_.Get(), watch);
        return {};
    }
    auto listing = std::make_shared<DirectoryListing>();
    bool complete = false;
    while (listing->Size() < limits_.entriesPerDirectory) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            complete = errno == 0;
            break;
        }
        listing->Add(entry->d_name, entry->d_type);
    }
    if (!complete) {
        // Too big, or the read failed: the caller reads on from dir, and nothing is kept.
        inotify_rm_watch(inotify_.Get(), watch);
        return {std::move(listing), false};
    }
    while (!cached_.empty() && cached_.size() >= limits_.directories) {
        Drop(std::prev(cached_.end()));
    }
    cached_.push_front({info.st_dev, info.st_ino, watch, listing});
    return {std::move(listing), true};
}

} // namespace platform
