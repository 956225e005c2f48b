// Files of the device file system: CreateFileW and the calls on file handles and names.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "device_fs.h"
#include "devices.h"

namespace platform {

namespace {

struct OpenFile {
    DWORD access;
    DWORD shareMode;
};

// The open handles of every file, by identity, so that share modes hold between handles.
struct ShareTable {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, std::vector<OpenFile>> files;
};

ShareTable& TheShareTable() {
    static ShareTable table;
    return table;
}

bool Reads(DWORD access) {
    return (access & (GENERIC_READ | GENERIC_ALL)) != 0;
}
bool Writes(DWORD access) {
    return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
}

bool Conflicts(const OpenFile& existing, DWORD access, DWORD shareMode) {
    if (Reads(access) && (existing.shareMode & FILE_SHARE_READ) == 0) {
        return true;
    }
    if (Writes(access) && (existing.shareMode & FILE_SHARE_WRITE) == 0) {
        return true;
    }
    if (Reads(existing.access) && (shareMode & FILE_SHARE_READ) == 0) {
        return true;
    }
    if (Writes(existing.access) && (shareMode & FILE_SHARE_WRITE) == 0) {
        return true;
    }
    return false;
}

// Claims a place among the file's open handles; false on a share-mode conflict.
bool Claim(dev_t device, ino_t inode, DWORD access, DWORD shareMode) {
    ShareTable& table = TheShareTable();
    std::lock_guard lock(table.mutex);
    auto& handles = table.files[{device, inode}];
    for (const auto& existing : handles) {
        if (Conflicts(existing, access, shareMode)) {
            return false;
        }
    }
    handles.push_back({access, shareMode});
    return true;
}

void Unclaim(dev_t device, ino_t inode, DWORD access, DWORD shareMode) {
    ShareTable& table = TheShareTable();
    std::lock_guard lock(table.mutex);
    auto it = table.files.find({device, inode});
    if (it == table.files.end()) {
        return;
    }
    auto& handles = it->second;
    for (auto h = handles.begin(); h != handles.end(); ++h) {
        if (h->access == access && h->shareMode == shareMode) {
            handles.erase(h);
            break;
        }
    }
    if (handles.empty()) {
        table.files.erase(it);
    }
}

// True when every open handle of the file allows deletion.
bool DeletionShared(dev_t device, ino_t inode) {
    ShareTable& table = TheShareTable();
    std::lock_guard lock(table.mutex);
    auto it = table.files.find({device, inode});
    if (it == table.files.end()) {
        return true;
    }
    for (const auto& existing : it->second) {
        if ((existing.shareMode & FILE_SHARE_DELETE) == 0) {
            return false;
        }
    }
    return true;
}

// Why an existing object cannot be opened with the access and disposition (0: it can): only a
// regular file is a file (a folder is none, and a pipe, socket or device is nothing the device's
// file system holds: its open or its reads would wait or never end), and a read-only file is
// neither written nor truncated, also not by root.
DWORD RefusalOfExisting(const struct stat& info, DWORD access, DWORD disposition) {
    if (!S_ISREG(info.st_mode)) {
        return ERROR_ACCESS_DENIED;
    }
    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if ((Writes(access) || truncates) && (info.st_mode & S_IWUSR) == 0) {
        return ERROR_ACCESS_DENIED;
    }
    return 0;
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

bool Refuse(DWORD error) {
    SetLastError(error);
    return false;
}

// Why the name as the lookup found it cannot be opened with the disposition (0: it can).
DWORD RefusalOfLookup(const fs::Resolved& resolved, DWORD access, DWORD disposition,
                      bool mayCreate) {
    if (!resolved.exists) {
        return mayCreate ? 0 : ERROR_FILE_NOT_FOUND;
    }
    if (disposition == CREATE_NEW) {
        return ERROR_FILE_EXISTS;
    }
    return RefusalOfExisting(resolved.info, access, disposition);
}

// Opens never wait: a special file swapped in after the look is opened without waiting for a
// peer, refused by the check after the open, and a regular file's descriptor is made blocking
// again (DescriptorBlocks).
int OpenFlags(DWORD access, bool truncates) {
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (Reads(access) && Writes(access)) {
        flags |= O_RDWR;
    } else if (Writes(access)) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    if (truncates && (flags & O_ACCMODE) == O_RDONLY) {
        flags = (flags & ~O_ACCMODE) | O_RDWR; // truncating needs a writable descriptor
    }
    return flags;
}

struct Descriptor {
    UniqueFd fd;
    bool created = false;
};

// Clears the O_NONBLOCK of the open, so that reads and writes of the file wait as usual.
bool DescriptorBlocks(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Whether the file was made here is what the open that gave the descriptor did, never what a
// look before it saw: another writer may make or delete the name in between. CREATE_NEW
// creates exclusively or fails, so it never opens a file that someone else made; the "always"
// dispositions try both opens in turn until one of them holds. False with the error set.
bool OpenDescriptor(const std::string& host, int flags, DWORD disposition, bool mayCreate,
                    bool exists, Descriptor& out) {
    bool tryCreate = !exists;
    for (int attempt = 0; attempt < 16 && !out.fd.Valid(); ++attempt, tryCreate = !tryCreate) {
        if (tryCreate) {
            out.fd.Reset(open(host.c_str(), flags | O_CREAT | O_EXCL, 0644));
            out.created = out.fd.Valid();
            if (!out.fd.Valid() && errno != EEXIST) {
                return Refuse(fs::ErrorFromErrno(errno));
            }
            if (!out.fd.Valid() && disposition == CREATE_NEW) {
                return Refuse(ERROR_FILE_EXISTS);
            }
        } else {
            out.fd.Reset(open(host.c_str(), flags));
            if (!out.fd.Valid() && (errno != ENOENT || !mayCreate)) {
                return Refuse(fs::ErrorFromErrno(errno));
            }
        }
    }
    if (!out.fd.Valid()) {
        return Refuse(ERROR_SHARING_VIOLATION); // the name kept changing under us
    }
    return true;
}

} // namespace

FileObject::FileObject(UniqueFd fd, DWORD access, DWORD shareMode, dev_t device, ino_t inode)
    : fd_(std::move(fd)), access_(access), shareMode_(shareMode), device_(device), inode_(inode),
      onFuse_(fs::IsOnFuse(fd_.Get())) {}

bool FileObject::DiskAnswers() const {
    return fs::DiskAnswers(fd_.Get(), onFuse_);
}

FileObject::~FileObject() {
    Unclaim(device_, inode_, access_, shareMode_);
}

} // namespace platform

using platform::FileObject;
namespace fs = platform::fs;

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD disposition, DWORD, HANDLE) {
    using platform::Fail;
    if (name == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const std::u16string_view path(name);
    if (platform::IsDeviceName(path)) {
        return platform::OpenDevice(path);
    }
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (disposition == TRUNCATE_EXISTING && !platform::Writes(access)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const bool mayCreate =
        disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    auto resolved = fs::Resolve(path, mayCreate ? fs::Lookup::LastMayBeNew : fs::Lookup::Existing);
    if (!resolved) {
        return INVALID_HANDLE_VALUE;
    }
    if (const DWORD refusal =
            platform::RefusalOfLookup(*resolved, access, disposition, mayCreate)) {
        return Fail(refusal);
    }
    // The path was checked to stay inside the root; O_EXCL below never follows a link.
    const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    platform::Descriptor opened;
    if (!platform::OpenDescriptor(resolved->host, platform::OpenFlags(access, truncates),
                                  disposition, mayCreate, resolved->exists, opened)) {
        return INVALID_HANDLE_VALUE;
    }
    platform::UniqueFd& fd = opened.fd;
    const bool created = opened.created;
    struct stat info;
    if (fstat(fd.Get(), &info) != 0) {
        // The disk went between the open and this look.
        const DWORD error = fs::ErrorFromErrno(errno);
        if (created) {
            unlink(resolved->host.c_str());
        }
        return Fail(error);
    }
    if (!created) {
        // What the first look saw may have been replaced before the open.
        if (const DWORD refusal = platform::RefusalOfExisting(info, access, disposition)) {
            return Fail(refusal);
        }
    }
    if (!platform::DescriptorBlocks(fd.Get())) {
        return Fail(fs::ErrorFromErrno(errno));
    }
    if (!platform::Claim(info.st_dev, info.st_ino, access, shareMode)) {
        fd.Reset();
        if (created) {
            unlink(resolved->host.c_str());
        }
        return Fail(ERROR_SHARING_VIOLATION);
    }
    auto object =
        std::make_shared<FileObject>(std::move(fd), access, shareMode, info.st_dev, info.st_ino);
    if (truncates && !created && ftruncate(object->Fd(), 0) != 0) {
        return Fail(fs::ErrorFromErrno(errno));
    }
    HANDLE handle = platform::AddHandle(std::move(object));
    // As on the platform, a call that opened an existing file for one of the "always" dispositions
    // succeeds and says so.
    const bool existed = !created && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

namespace platform {
namespace {

enum class Transfer { Read, Write };

// What ReadFile and WriteFile check before they move bytes: the count reported is zeroed, the
// arguments are ones the platform takes, and the handle is a file opened for the transfer. Null
// (with the error set) otherwise.
std::shared_ptr<FileObject> FileForTransfer(HANDLE file, const void* buffer, DWORD count,
                                            LPDWORD done, LPOVERLAPPED overlapped,
                                            Transfer transfer) {
    if (done != nullptr) {
        *done = 0;
    }
    if (overlapped != nullptr || (buffer == nullptr && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = LookupHandle<FileObject>(file);
    if (!object) {
        return nullptr;
    }
    if (!(transfer == Transfer::Read ? object->CanRead() : object->CanWrite())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return object;
}

} // namespace
} // namespace platform

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped) {
    auto object =
        platform::FileForTransfer(file, buffer, count, read, overlapped, platform::Transfer::Read);
    if (!object || !object->DiskAnswers()) {
        return FALSE;
    }
    auto* bytes = static_cast<char*>(buffer);
    DWORD done = 0;
    BOOL ok = TRUE;
    while (done < count) {
        const ssize_t n = ::read(object->Fd(), bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            SetLastError(errno == EISDIR                  ? ERROR_ACCESS_DENIED
                         : fs::IsVanishedDiskError(errno) ? ERROR_DEVICE_REMOVED
                                                          : ERROR_READ_FAULT);
            ok = FALSE;
            break;
        }
        if (n == 0) {
            break;
        }
        done += DWORD(n);
    }
    if (read != nullptr) {
        *read = done;
    }
    return ok;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    auto object = platform::FileForTransfer(file, buffer, count, written, overlapped,
                                            platform::Transfer::Write);
    if (!object) {
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    DWORD done = 0;
    BOOL ok = TRUE;
    while (done < count) {
        const ssize_t n = ::write(object->Fd(), bytes + done, count - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            SetLastError(errno == ENOSPC                  ? ERROR_DISK_FULL
                         : fs::IsVanishedDiskError(errno) ? ERROR_DEVICE_REMOVED
                                                          : ERROR_WRITE_FAULT);
            ok = FALSE;
            break;
        }
        done += DWORD(n);
    }
    if (written != nullptr) {
        *written = done;
    }
    return ok;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
    auto object = platform::LookupHandle<FileObject>(file);
    if (!object) {
        return INVALID_SET_FILE_POINTER;
    }
    int64_t offset = distance;
    if (distanceHigh != nullptr) {
        offset = int64_t((uint64_t(uint32_t(*distanceHigh)) << 32) | uint32_t(distance));
    }
    int whence;
    switch (method) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t base = whence == SEEK_SET ? 0 : lseek(object->Fd(), 0, whence);
    if (base + offset < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t position = lseek(object->Fd(), base + offset, SEEK_SET);
    if (position < 0) {
        SetLastError(fs::ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh != nullptr) {
        *distanceHigh = LONG(uint64_t(position) >> 32);
    } else if (uint64_t(position) > 0xFFFFFFFEull) {
        SetLastError(ERROR_INVALID_PARAMETER); // does not fit the 32-bit answer
        return INVALID_SET_FILE_POINTER;
    }
    SetLastError(ERROR_SUCCESS);
    return DWORD(uint64_t(position) & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE file) {
    auto object = platform::LookupHandle<FileObject>(file);
    if (!object) {
        return FALSE;
    }
    if (!object->CanWrite()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const off_t position = lseek(object->Fd(), 0, SEEK_CUR);
    if (position < 0 || ftruncate(object->Fd(), position) != 0) {
        SetLastError(fs::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
    auto object = platform::LookupHandle<FileObject>(file);
    if (!object || !object->DiskAnswers()) {
        return 0xFFFFFFFFu;
    }
    struct stat info;
    if (fstat(object->Fd(), &info) != 0) {
        SetLastError(fs::ErrorFromErrno(errno));
        return 0xFFFFFFFFu;
    }
    if (sizeHigh != nullptr) {
        *sizeHigh = DWORD(uint64_t(info.st_size) >> 32);
    }
    SetLastError(ERROR_SUCCESS);
    return DWORD(uint64_t(info.st_size) & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE file) {
    auto object = platform::LookupHandle<FileObject>(file);
    if (!object) {
        return FALSE;
    }
    return fsync(object->Fd()) == 0 ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE object) {
    if (!platform::RemoveHandle(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR name) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto resolved = fs::Resolve(name, fs::Lookup::Existing);
    if (!resolved) {
        return FALSE;
    }
    if (resolved->isRoot || S_ISDIR(resolved->info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if ((resolved->info.st_mode & S_IWUSR) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!platform::DeletionShared(resolved->info.st_dev, resolved->info.st_ino)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    if (unlink(resolved->host.c_str()) != 0) {
        SetLastError(fs::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR name) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    auto resolved = fs::Resolve(name, fs::Lookup::Existing);
    if (!resolved) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return fs::AttributesOf(resolved->host, resolved->info,
                            resolved->isRoot ? u"" : resolved->lastName);
}

BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto resolved = fs::Resolve(name, fs::Lookup::LastMayBeNew);
    if (!resolved) {
        return FALSE;
    }
    if (resolved->exists) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (mkdir(resolved->host.c_str(), 0755) != 0) {
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : fs::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR name) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto resolved = fs::Resolve(name, fs::Lookup::Existing);
    if (!resolved) {
        return FALSE;
    }
    if (resolved->isRoot) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!S_ISDIR(resolved->info.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (rmdir(resolved->host.c_str()) != 0) {
        SetLastError(fs::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}
