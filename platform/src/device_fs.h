// Resolution of device paths to host paths, shared by the file, search, stream and process calls.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include <windows.h>

namespace platform::fs {

enum class Lookup {
    Existing,     // every component must exist
    LastMayBeNew, // the parent must exist; the last component may be missing
    Parent,       // resolve the parent only; the last component is returned as given (a pattern)
};

struct Resolved {
    std::string host;        // host path of the object (or of the parent, for Lookup::Parent)
    std::u16string lastName; // last component as given (for new names and patterns)
    bool exists = false;     // the object exists (Existing and LastMayBeNew)
    bool isRoot = false;     // the path names the device root itself
    // The object (for Lookup::Parent, the searched folder's entries) lies inside the removable
    // disk, \USBDisk, where no link is followed: a FAT disk holds none.
    bool insideDisk = false;
    struct stat info = {}; // valid when exists
};

// The removable disk's folder of the device root.
inline constexpr std::u16string_view kDiskFolder = u"USBDisk";

// Resolves a device path; on failure sets the platform error code and returns nothing.
std::optional<Resolved> Resolve(std::u16string_view devicePath, Lookup lookup);

// The platform's attributes of an existing object: directory, hidden (dot names, and the FAT bits
// on a FAT-mounted disk), system (FAT), read-only (no write permission), else normal.
DWORD AttributesOf(const std::string& host, const struct stat& info, std::u16string_view name);
// The same when the caller already knows whether the object lies on a FAT-mounted disk.
DWORD AttributesOf(const std::string& host, const struct stat& info, std::u16string_view name,
                   bool onFat);
bool IsOnFat(const std::string& host);

// Maps an errno value to the platform's error code.
DWORD ErrorFromErrno(int error);
// True for the errors of a disk that has gone: its FUSE driver ended (ENOTCONN, or ECONNABORTED
// for a call under way at that moment), its device went (ENODEV), or it stopped answering (EIO, as
// the kernel's FAT driver reports a pulled stick).
// They map to ERROR_DEVICE_REMOVED, what a removed storage card gives, never to "not found".
bool IsVanishedDiskError(int error);
// False, with ERROR_DEVICE_REMOVED set, when the file system that holds the descriptor's file
// no longer answers. A FUSE disk whose driver has ended still serves what the host's caches hold
// (pages already read, attributes for a moment); the head unit's storage manager fails every call
// on a removed disk at once, so the calls that the caches could answer ask this first. Other file
// systems answer true without a look.
bool DiskAnswers(int fd, bool onFuse);
// True when the descriptor's file lies on a FUSE file system.
bool IsOnFuse(int fd);

// Fills a FILETIME from a host time.
FILETIME FileTimeOf(const struct timespec& time);

// True when the name is a valid single component (no separators, wildcards or reserved units).
bool IsValidComponent(std::u16string_view name, bool allowWildcards);

} // namespace platform::fs
