// A per-process cache of directory listings (entry names and types, in the kernel's order) for
// FindFirstFileW.
//
// Why: a media scan makes one search per extension token of one folder ("*.aac", "*.ac3", ...,
// dozens in a row), and on the host every search read the whole directory from the kernel again
// (ext4 rebuilds its hash-ordered listing on each open directory). The cache keeps the last few
// listings, so the searches of one folder read it once.
//
// Validity: a listing is used only while the directory's entries are unchanged. Timestamps cannot
// tell that (coarse ones, and FAT's 2-second ones, hide a change made within the same tick), so an
// inotify watch on each cached directory reports creations, deletions and renames in and out, and
// the directory's own deletion, move or unmount. The kernel queues the event before the changing
// call returns, and the queue is drained before each reuse, so a change that ended before a search
// began is always seen. The watch is placed before the directory is read, so a change made during
// the read is seen too. A listing is also keyed by the directory's device and inode, so another
// directory put in place under the same path is read afresh.
//
// Only file systems whose every change passes the local kernel are cached (ext2/3/4, tmpfs, btrfs,
// xfs); network, FUSE, overlay, FAT and unknown ones are read each time, and so is everything when
// the process gets no inotify instance (the per-user limit). Entries' attributes, sizes and times
// are never cached: the search stats each match.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

namespace platform {

// The entries of one directory as the kernel listed them, "." and ".." included.
class DirectoryListing {
public:
    struct Entry {
        const char* name;   // zero-terminated, lives as long as the listing
        unsigned char type; // d_type
    };

    void Add(std::string_view name, unsigned char type);
    size_t Size() const { return slots_.size(); }
    Entry operator[](size_t index) const {
        return {names_.data() + slots_[index].offset, slots_[index].type};
    }

private:
    struct Slot {
        uint32_t offset;
        unsigned char type;
    };
    std::string names_; // the names one after another, each followed by a zero
    std::vector<Slot> slots_;
};

// What a search has of its directory: the first entries (cached, or read now), and whether they are
// all of them. When they are not, the caller reads on from the directory stream it passed.
struct DirectoryRead {
    std::shared_ptr<const DirectoryListing> entries;
    bool complete = false;
};

class DirectoryListingCache {
public:
    struct Limits {
        size_t directories = 4;              // the least recently used one goes first
        size_t entriesPerDirectory = 65'536; // a bigger directory is not cached
    };
    // Creates the inotify instance (a descriptor, or -1); tests pass one that fails.
    using InotifyOpener = int (*)();
    static int OpenInotify();

    explicit DirectoryListingCache(Limits limits, InotifyOpener openInotify = OpenInotify);
    DirectoryListingCache(const DirectoryListingCache&) = delete;
    DirectoryListingCache& operator=(const DirectoryListingCache&) = delete;

    // The process's cache, which FindFirstFileW uses.
    static DirectoryListingCache& Process();

    // The entries of the directory that dir streams, freshly opened and not read yet; info is its
    // fstat, fsType the f_type of its fstatfs. The cached listing while the directory is unchanged,
    // else the directory is read now (and kept when its file system and size allow). Where nothing
    // is cached, entries may be empty or a first part; the caller reads the rest from dir.
    DirectoryRead Read(DIR* dir, const struct stat& info, long fsType);

    // True when changes on a file system of this type always reach inotify.
    static bool IsWatchable(long fsType);

private:
    struct Cached {
        dev_t device;
        ino_t inode;
        int watch;
        std::shared_ptr<const DirectoryListing> entries;
    };

    bool EnsureInotify();
    void DropChanged();
    void DropAll();
    void Drop(std::list<Cached>::iterator cached);
    DirectoryRead ReadAndKeep(DIR* dir, const struct stat& info);

    const Limits limits_;
    const InotifyOpener openInotify_;
    std::mutex mutex_;
    UniqueFd inotify_;
    pid_t owner_ = 0;          // the process that made inotify_ (a forked child makes its own)
    bool unavailable_ = false; // inotify could not be had: read every time
    std::list<Cached> cached_; // most recently used first
};

} // namespace platform
