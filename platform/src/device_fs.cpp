#include "device_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/device_root.h"
#include "platform/unicode.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

constexpr size_t kMaxPathUnits = MAX_PATH - 1;

bool IsInside(std::string_view real, std::string_view root) {
    if (real.size() < root.size() || real.compare(0, root.size(), root) != 0) {
        return false;
    }
    return real.size() == root.size() || real[root.size()] == '/' || root == "/";
}

std::string JoinHost(const std::string& dir, std::string_view name) {
    std::string out = dir;
    if (out.empty() || out.back() != '/') {
        out += '/';
    }
    out += name;
    return out;
}

} // namespace

std::optional<std::string> DeviceRootHostPath() {
    const char* value = std::getenv(kDeviceRootVariable);
    if (value == nullptr || *value == 0) {
        return std::nullopt;
    }
    static std::mutex cacheMutex;
    static std::string cachedValue;
    static std::string cachedReal;
    std::lock_guard lock(cacheMutex);
    if (cachedValue == value && !cachedReal.empty()) {
        return cachedReal;
    }
    char real[PATH_MAX];
    if (realpath(value, real) == nullptr) {
        return std::nullopt;
    }
    struct stat info;
    if (stat(real, &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    cachedValue = value;
    cachedReal = real;
    return cachedReal;
}

std::optional<std::string> HostPathOf(std::u16string_view devicePath) {
    auto resolved = fs::Resolve(devicePath, fs::Lookup::LastMayBeNew);
    if (!resolved) {
        return std::nullopt;
    }
    return resolved->host;
}

std::optional<std::u16string> DevicePathOf(std::string_view hostPath) {
    auto root = DeviceRootHostPath();
    if (!root) {
        return std::nullopt;
    }
    char real[PATH_MAX];
    const std::string host(hostPath);
    std::string path = realpath(host.c_str(), real) != nullptr ? std::string(real) : host;
    if (!IsInside(path, *root)) {
        return std::nullopt;
    }
    std::string rest = path.substr(root->size());
    std::u16string device = Utf8ToUtf16(rest);
    for (auto& c : device) {
        if (c == u'/') {
            c = u'\\';
        }
    }
    if (device.empty() || device[0] != u'\\') {
        device.insert(device.begin(), u'\\');
    }
    return device;
}

bool IsDeviceFileName(std::string_view hostName) {
    const std::u16string name = Utf8ToUtf16(hostName);
    return name != u"." && name != u".." && fs::IsValidComponent(name, false);
}

namespace fs {

namespace {

struct Walk {
    const std::string& root;
    bool vanished = false; // a component lay on a disk that has gone

    // The host name of the entry of dir that the component names: the exact name first, else the
    // first (in byte order) that equals it without regard to case.
    // Nothing when there is none, or when the disk has gone (noted in vanished).
    std::optional<std::string> FindChild(const std::string& dir, std::u16string_view component) {
        std::string exact = Utf16ToUtf8(component);
        struct stat info;
        if (lstat(JoinHost(dir, exact).c_str(), &info) == 0) {
            return exact;
        }
        if (Vanished(errno)) {
            return std::nullopt;
        }
        DIR* handle = opendir(dir.c_str());
        if (handle == nullptr) {
            Vanished(errno);
            return std::nullopt;
        }
        std::optional<std::string> best;
        for (;;) {
            errno = 0;
            const dirent* entry = readdir(handle);
            if (entry == nullptr) {
                Vanished(errno);
                break;
            }
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            if (!EqualsFolded(Utf8ToUtf16(name), component)) {
                continue;
            }
            if (!best || name < *best) {
                best = std::string(name);
            }
        }
        closedir(handle);
        return vanished ? std::nullopt : best;
    }

    // Notes an error of a disk that has gone; such a path never counts as "not found".
    bool Vanished(int error) {
        vanished = vanished || IsVanishedDiskError(error);
        return vanished;
    }

    // The error of a path that could not be followed: the vanished disk's, else `otherwise`.
    void Fail(DWORD otherwise) const { SetLastError(vanished ? ERROR_DEVICE_REMOVED : otherwise); }

    // Checks that a link stays inside the root. Returns false (with the error set) otherwise.
    bool LinkStaysInside(const std::string& candidate) {
        char real[PATH_MAX];
        if (realpath(candidate.c_str(), real) == nullptr) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
        if (!IsInside(real, root)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
        return true;
    }

    // The host directory that a middle component names inside current; links are followed only
    // while they stay inside the root, and never inside the disk.
    std::optional<std::string> EnterDirectory(const std::string& current,
                                              std::u16string_view component, bool insideDisk) {
        auto name = FindChild(current, component);
        if (!name) {
            Fail(ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        std::string candidate = JoinHost(current, *name);
        struct stat info;
        if (lstat(candidate.c_str(), &info) != 0) {
            Vanished(errno);
            Fail(ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        if (S_ISLNK(info.st_mode)) {
            if (insideDisk) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return std::nullopt;
            }
            if (!LinkStaysInside(candidate)) {
                return std::nullopt;
            }
            if (stat(candidate.c_str(), &info) != 0) {
                Vanished(errno);
                Fail(ERROR_PATH_NOT_FOUND);
                return std::nullopt;
            }
        }
        if (!S_ISDIR(info.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return std::nullopt;
        }
        return candidate;
    }
};

// The path's components with "." dropped and ".." taking back the one before it (never above
// the root).
std::vector<std::u16string_view> SplitComponents(std::u16string_view devicePath) {
    std::vector<std::u16string_view> components;
    size_t start = 0;
    for (size_t i = 0; i <= devicePath.size(); ++i) {
        if (i < devicePath.size() && devicePath[i] != u'\\' && devicePath[i] != u'/') {
            continue;
        }
        std::u16string_view part = devicePath.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == u".") {
            continue;
        }
        if (part == u"..") {
            if (!components.empty()) {
                components.pop_back();
            }
            continue;
        }
        components.push_back(part);
    }
    return components;
}

// Only a pattern's last component may hold wildcards.
bool ComponentsAreValid(const std::vector<std::u16string_view>& components, Lookup lookup) {
    for (size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        if (!IsValidComponent(components[i], last && lookup == Lookup::Parent)) {
            SetLastError(ERROR_INVALID_NAME);
            return false;
        }
    }
    return true;
}

std::optional<Resolved> ResolveRoot(const std::string& root, Lookup lookup) {
    if (lookup == Lookup::Parent) {
        SetLastError(ERROR_FILE_NOT_FOUND); // a pattern needs a last component
        return std::nullopt;
    }
    Resolved result;
    result.host = root;
    result.isRoot = true;
    result.exists = stat(root.c_str(), &result.info) == 0;
    return result;
}

// The last component inside its parent directory, as the lookup asks for it.
std::optional<Resolved> ResolveLast(Walk& walk, const std::string& parent,
                                    std::u16string_view lastComponent, Lookup lookup,
                                    bool insideDisk) {
    Resolved result;
    result.lastName = std::u16string(lastComponent);
    result.insideDisk = insideDisk;
    if (lookup == Lookup::Parent) {
        result.host = parent;
        result.exists = stat(parent.c_str(), &result.info) == 0;
        return result;
    }
    auto name = walk.FindChild(parent, lastComponent);
    if (!name && walk.vanished) {
        walk.Fail(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    if (!name) {
        if (lookup == Lookup::Existing) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return std::nullopt;
        }
        result.host = JoinHost(parent, Utf16ToUtf8(lastComponent));
        return result;
    }
    result.host = JoinHost(parent, *name);
    result.lastName = Utf8ToUtf16(*name);
    struct stat info;
    if (lstat(result.host.c_str(), &info) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode) && insideDisk) {
        // The disk holds no links: the name is none of its files, and none can be made there.
        SetLastError(lookup == Lookup::Existing ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
        // A link that leads nowhere or out of the root is never followed, not even to create.
        if (!walk.LinkStaysInside(result.host)) {
            if (GetLastError() == ERROR_PATH_NOT_FOUND) {
                SetLastError(ERROR_ACCESS_DENIED);
            }
            return std::nullopt;
        }
        if (stat(result.host.c_str(), &info) != 0) {
            SetLastError(ErrorFromErrno(errno));
            return std::nullopt;
        }
    }
    result.exists = true;
    result.info = info;
    return result;
}

} // namespace

bool IsValidComponent(std::u16string_view name, bool allowWildcards) {
    if (name.empty()) {
        return false;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' ||
            c == u'\\' || c == u'/') {
            return false;
        }
        if ((c == u'*' || c == u'?') && !allowWildcards) {
            return false;
        }
        if (IsHighSurrogate(c)) {
            if (!StartsSurrogatePair(name, i)) {
                return false;
            }
            ++i;
        } else if (IsLowSurrogate(c) && !IsEscapedHostByte(c)) {
            return false; // only the escaped host bytes stand alone
        }
    }
    return true;
}

std::optional<Resolved> Resolve(std::u16string_view devicePath, Lookup lookup) {
    if (devicePath.size() > kMaxPathUnits) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return std::nullopt;
    }
    auto root = DeviceRootHostPath();
    if (!root) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    const std::vector<std::u16string_view> components = SplitComponents(devicePath);
    if (components.empty()) {
        return ResolveRoot(*root, lookup);
    }
    if (!ComponentsAreValid(components, lookup)) {
        return std::nullopt;
    }
    // Below the disk's folder (itself a folder of the root, which may be a link there) the file
    // system is a FAT disk's, which holds no links: none is followed, so no name on the disk
    // leads to a file elsewhere in the root.
    const bool disk = EqualsFolded(components.front(), kDiskFolder);
    Walk walk{*root};
    std::string current = *root;
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        auto next = walk.EnterDirectory(current, components[i], disk && i > 0);
        if (!next) {
            return std::nullopt;
        }
        current = std::move(*next);
    }
    return ResolveLast(walk, current, components.back(), lookup, disk && components.size() > 1);
}

bool IsOnFat(const std::string& host) {
    struct statfs fsInfo;
    return statfs(host.c_str(), &fsInfo) == 0 && fsInfo.f_type == MSDOS_SUPER_MAGIC;
}

DWORD AttributesOf(const std::string& host, const struct stat& info, std::u16string_view name) {
    return AttributesOf(host, info, name, IsOnFat(host));
}

namespace {

// The FAT hidden, system, read-only and archive bits of a file on a FAT-mounted disk.
DWORD FatAttributes(const std::string& host) {
    const UniqueFd fd(open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    uint32_t fat = 0;
    if (!fd.Valid() || ioctl(fd.Get(), FAT_IOCTL_GET_ATTRIBUTES, &fat) != 0) {
        return 0;
    }
    DWORD attributes = 0;
    if (fat & ATTR_HIDDEN) {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    if (fat & ATTR_SYS) {
        attributes |= FILE_ATTRIBUTE_SYSTEM;
    }
    if (fat & ATTR_RO) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (fat & ATTR_ARCH) {
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    }
    return attributes;
}

} // namespace

DWORD AttributesOf(const std::string& host, const struct stat& info, std::u16string_view name,
                   bool onFat) {
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if ((info.st_mode & S_IWUSR) == 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (!name.empty() && name[0] == u'.') {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    if (onFat) {
        attributes |= FatAttributes(host);
    }
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

bool IsVanishedDiskError(int error) {
    // ECONNABORTED: a FUSE request that was under way when the driver ended.
    return error == ENOTCONN || error == ECONNABORTED || error == ENODEV || error == EIO;
}

bool IsOnFuse(int fd) {
    struct statfs fsInfo;
    return fstatfs(fd, &fsInfo) == 0 && fsInfo.f_type == FUSE_SUPER_MAGIC;
}

bool DiskAnswers(int fd, bool onFuse) {
    if (!onFuse) {
        return true;
    }
    // A FUSE file system asks its driver for every statfs: nothing cached answers it.
    struct statfs fsInfo;
    if (fstatfs(fd, &fsInfo) != 0 && IsVanishedDiskError(errno)) {
        SetLastError(ERROR_DEVICE_REMOVED);
        return false;
    }
    return true;
}

DWORD ErrorFromErrno(int error) {
    if (IsVanishedDiskError(error)) {
        return ERROR_DEVICE_REMOVED;
    }
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EBUSY:
        return ERROR_BUSY;
    default:
        return ERROR_GEN_FAILURE;
    }
}

FILETIME FileTimeOf(const struct timespec& time) {
    constexpr uint64_t kEpochDifference = 11644473600ull; // 1601-01-01 to 1970-01-01, seconds
    const uint64_t ticks =
        (uint64_t(time.tv_sec) + kEpochDifference) * 10000000ull + uint64_t(time.tv_nsec) / 100;
    return FILETIME{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)};
}

} // namespace fs
} // namespace platform
