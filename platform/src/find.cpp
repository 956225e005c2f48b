// Searches of the device file system: FindFirstFileW, FindNextFileW, FindClose.
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "device_fs.h"
#include "directory_listing_cache.h"
#include "handles.h"
#include "platform/device_root.h"
#include "platform/unicode.h"

namespace platform {

namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// '*' and '?' against a name, both already folded; iterative with one backtracking point.
template <class Char>
bool Glob(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name) {
    size_t p = 0, n = 0;
    size_t starP = std::basic_string_view<Char>::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == Char('?') || pattern[p] == name[n])) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == Char('*')) {
            starP = p++;
            starN = n;
        } else if (starP != std::basic_string_view<Char>::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Char('*')) {
        ++p;
    }
    return p == pattern.size();
}

// A search pattern, matched as on the platform: '*' and '?' without regard to case, and a
// trailing ".*" that also matches names without any dot (so "*.*" matches every name).
class Pattern {
public:
    explicit Pattern(std::u16string_view pattern) {
        for (char16_t c : pattern) {
            folded_ += FoldCase(c);
        }
        ascii_ = true;
        for (char16_t c : folded_) {
            if (c >= 0x80 || c == u'?') {
                ascii_ = false;
            }
        }
        if (ascii_) {
            for (char16_t c : folded_) {
                bytes_ += char(c);
            }
        }
    }

    bool NeedsWideName() const { return !ascii_; }

    // An all-ASCII pattern without '?' decides on the host name's bytes: only ASCII letters fold,
    // and '*' spans any run of bytes, so the result equals that of the UTF-16 comparison.
    bool MatchesBytes(std::string_view hostName) const {
        scratch_.assign(hostName);
        for (auto& c : scratch_) {
            c = FoldAscii(c);
        }
        return Either<char>(bytes_, scratch_);
    }

    bool MatchesWide(std::u16string_view name) const {
        std::u16string folded;
        for (char16_t c : name) {
            folded += FoldCase(c);
        }
        return Either<char16_t>(folded_, folded);
    }

private:
    template <class Char>
    static bool Either(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name) {
        if (Glob<Char>(pattern, name)) {
            return true;
        }
        const size_t n = pattern.size();
        return n >= 2 && pattern[n - 2] == Char('.') && pattern[n - 1] == Char('*') &&
               Glob<Char>(pattern.substr(0, n - 2), name);
    }

    std::u16string folded_;
    std::string bytes_;
    mutable std::string scratch_;
    bool ascii_ = false;
};

class FindObject : public KernelObject {
public:
    FindObject(DIR* dir, DirectoryRead read, std::string dirHost, std::u16string_view pattern,
               std::string root, bool onFat, bool insideDisk)
        : dir_(dir), read_(std::move(read)), dirHost_(std::move(dirHost)), pattern_(pattern),
          root_(std::move(root)), onFat_(onFat), insideDisk_(insideDisk) {}
    ~FindObject() override { closedir(dir_); }
    FindObject(const FindObject&) = delete;
    FindObject& operator=(const FindObject&) = delete;

    // The search ended because the disk went, not at the end of the folder.
    bool Vanished() const { return vanished_; }

    // Fills data with the next matching entry; false at the end, or when the disk has gone.
    bool Next(WIN32_FIND_DATAW& data) {
        if (vanished_) {
            return false;
        }
        while (const char* entryName = NextName()) {
            const std::string_view hostName = entryName;
            if (hostName == "." || hostName == "..") {
                continue;
            }
            std::u16string name;
            if (pattern_.NeedsWideName()) {
                name = Utf8ToUtf16(hostName);
                if (!pattern_.MatchesWide(name)) {
                    continue;
                }
            } else {
                if (!pattern_.MatchesBytes(hostName)) {
                    continue;
                }
                name = Utf8ToUtf16(hostName);
            }
            // A host name the device could not hold (a backslash or another unit a path refuses, as
            // an archive unpacked on the host may have) is never joined into a device path.
            if (name.size() >= MAX_PATH || !fs::IsValidComponent(name, false)) {
                continue;
            }
            struct stat info;
            if (fstatat(dirfd(dir_), entryName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (fs::IsVanishedDiskError(errno)) {
                    vanished_ = true; // the disk went: the search ends with its error
                    return false;
                }
                continue; // deleted since it was listed
            }
            std::string host = dirHost_ + "/" + std::string(hostName);
            // The disk holds no links; elsewhere a link is followed while it stays in the root.
            if (S_ISLNK(info.st_mode) && (insideDisk_ || !FollowInside(host, info))) {
                continue;
            }
            // Pipes, sockets and devices are nothing the device's file system could hold, and an
            // open of one would wait or read for ever: passed over like a name it cannot hold.
            if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
                continue;
            }
            Fill(data, host, info, name);
            return true;
        }
        return false;
    }

private:
    bool FollowInside(const std::string& host, struct stat& info) const {
        char real[PATH_MAX];
        if (realpath(host.c_str(), real) == nullptr) {
            return false;
        }
        const std::string_view path(real);
        const bool inside = path == root_ || (path.size() > root_.size() &&
                                              path.compare(0, root_.size(), root_) == 0 &&
                                              path[root_.size()] == '/');
        return inside && stat(host.c_str(), &info) == 0;
    }

    void Fill(WIN32_FIND_DATAW& data, const std::string& host, const struct stat& info,
              const std::u16string& name) const {
        data = {};
        data.dwFileAttributes = fs::AttributesOf(host, info, name, onFat_);
        data.ftCreationTime = fs::FileTimeOf(info.st_ctim);
        data.ftLastAccessTime = fs::FileTimeOf(info.st_atim);
        data.ftLastWriteTime = fs::FileTimeOf(info.st_mtim);
        if (!S_ISDIR(info.st_mode)) {
            data.nFileSizeHigh = DWORD(uint64_t(info.st_size) >> 32);
            data.nFileSizeLow = DWORD(uint64_t(info.st_size) & 0xFFFFFFFFu);
        }
        name.copy(data.cFileName, name.size());
        data.cFileName[name.size()] = 0;
    }

    // The next entry's name: from the listing the search began with, then read on from the
    // directory when that was not all of it; null at the end.
    const char* NextName() {
        if (read_.entries && next_ < read_.entries->Size()) {
            return (*read_.entries)[next_++].name;
        }
        if (read_.complete) {
            return nullptr;
        }
        errno = 0;
        const dirent* entry = readdir(dir_);
        if (entry == nullptr && fs::IsVanishedDiskError(errno)) {
            vanished_ = true;
        }
        return entry != nullptr ? entry->d_name : nullptr;
    }

    DIR* dir_; // also the base of each entry's fstatat when the entries come from the cache
    DirectoryRead read_;
    size_t next_ = 0;
    std::string dirHost_;
    Pattern pattern_;
    std::string root_;
    bool onFat_;
    bool insideDisk_;
    bool vanished_ = false;
};

} // namespace

} // namespace platform

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto resolved = platform::fs::Resolve(pattern, platform::fs::Lookup::Parent);
    if (!resolved) {
        return INVALID_HANDLE_VALUE;
    }
    auto root = platform::DeviceRootHostPath();
    DIR* dir = opendir(resolved->host.c_str());
    if (dir == nullptr || !root) {
        const bool vanished = dir == nullptr && platform::fs::IsVanishedDiskError(errno);
        if (dir != nullptr) {
            closedir(dir);
        }
        SetLastError(vanished ? ERROR_DEVICE_REMOVED : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // The directory's identity and file system decide whether its listing may come from the cache.
    struct stat info;
    struct statfs fsInfo;
    const bool known = fstat(dirfd(dir), &info) == 0 && fstatfs(dirfd(dir), &fsInfo) == 0;
    auto read = known ? platform::DirectoryListingCache::Process().Read(dir, info, fsInfo.f_type)
                      : platform::DirectoryRead{};
    auto search = std::make_shared<platform::FindObject>(
        dir, std::move(read), resolved->host, resolved->lastName, *root,
        known && fsInfo.f_type == MSDOS_SUPER_MAGIC, resolved->insideDisk);
    if (!search->Next(*data)) {
        SetLastError(search->Vanished() ? ERROR_DEVICE_REMOVED : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return platform::AddHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto search = platform::LookupHandle<platform::FindObject>(find);
    if (!search) {
        return FALSE;
    }
    if (!search->Next(*data)) {
        SetLastError(search->Vanished() ? ERROR_DEVICE_REMOVED : ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!platform::LookupHandle<platform::FindObject>(find)) {
        return FALSE;
    }
    platform::RemoveHandle(find);
    return TRUE;
}
