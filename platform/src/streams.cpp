// The C runtime's buffered streams by device path, and wide output as UTF-8.
#include <windows.h>

#include <stdio.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "device_fs.h"
#include "platform/unicode.h"
#include "platform/unique_fd.h"
#include "wide_format.h"

namespace {

// The open(2) flags of an fopen mode ("r", "w", "a", each with "+").
int StreamFlags(char first, bool plus) {
    // Example: "r" gives O_RDONLY, "a+" gives O_RDWR | O_CREAT | O_APPEND, and "w" gives O_WRONLY
    // | O_CREAT | O_TRUNC.
    const int access = plus ? O_RDWR : (first == 'r' ? O_RDONLY : O_WRONLY);
    const int creates = first == 'w' ? O_CREAT | O_TRUNC : first == 'a' ? O_CREAT | O_APPEND : 0;
    return access | creates;
}

} // namespace

// Only a regular file is opened, as by CreateFileW: the open does not wait (O_NONBLOCK), the
// descriptor is checked, then made blocking again for the stream.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string narrowMode = platform::Utf16ToUtf8(mode);
    // The mode must start with r, w or a and then hold only +, b and t. "rb+" passes; "rw" and
    // "+r" fail.
    if (narrowMode.empty() || narrowMode.find_first_not_of("rwa+bt") != std::string::npos ||
        narrowMode.find_first_of("rwa", 1) != std::string::npos ||
        narrowMode.find_first_of("rwa") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    const bool creates = narrowMode[0] == 'w' || narrowMode[0] == 'a';
    // The writing modes let the last part of the path be new; "r" needs the file to exist.
    auto resolved = platform::fs::Resolve(path, creates ? platform::fs::Lookup::LastMayBeNew
                                                        : platform::fs::Lookup::Existing);
    if (!resolved) {
        const DWORD error = GetLastError();
        // Maps the resolver's error to errno: access denied becomes EACCES, a removed device
        // becomes ENODEV, and anything else becomes ENOENT.
        errno = error == ERROR_ACCESS_DENIED    ? EACCES
                : error == ERROR_DEVICE_REMOVED ? ENODEV
                                                : ENOENT;
        return nullptr;
    }
    if (resolved->exists && !S_ISREG(resolved->info.st_mode)) {
        errno = S_ISDIR(resolved->info.st_mode) ? EISDIR : EACCES;
        return nullptr;
    }
    const bool plus = narrowMode.find('+') != std::string::npos;
    platform::UniqueFd fd(open(resolved->host.c_str(),
                               StreamFlags(narrowMode[0], plus) | O_CLOEXEC | O_NONBLOCK, 0666));
    struct stat info;
    // When open or fstat fails, the errno they set is left for the caller.
    if (!fd.Valid() || fstat(fd.Get(), &info) != 0) {
        return nullptr;
    }
    const int flags = fcntl(fd.Get(), F_GETFL);
    // The type is checked again on the descriptor, since the path may name another file by now.
    // Clearing O_NONBLOCK gives the stream ordinary blocking I/O.
    if (!S_ISREG(info.st_mode) || flags < 0 || fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EACCES;
        return nullptr;
    }
    // b and t are dropped; the host mode is only the letter and an optional +.
    std::string hostMode(1, narrowMode[0]);
    if (plus) {
        hostMode += '+';
    }
    FILE* stream = fdopen(fd.Get(), hostMode.c_str());
    if (stream != nullptr) {
        // On success the stream owns the descriptor; on failure UniqueFd still closes it.
        fd.Release();
    }
    return stream;
}

namespace {

int WriteWide(FILE* stream, const std::u16string& text) {
    const std::string bytes = platform::Utf16ToUtf8(text);
    if (fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        return -1;
    }
    // Returns UTF-16 units, not bytes: "é" writes 2 bytes and returns 1.
    return int(text.size());
}

} // namespace

int wprintf(const WCHAR* format, ...) {
    std::u16string text;
    va_list args;
    va_start(args, format);
    platform::FormatWide(text, format, args);
    va_end(args);
    return WriteWide(stdout, text);
}

int fwprintf(FILE* stream, const WCHAR* format, ...) {
    std::u16string text;
    va_list args;
    va_start(args, format);
    platform::FormatWide(text, format, args);
    va_end(args);
    return WriteWide(stream, text);
}

int fputws(const WCHAR* text, FILE* stream) {
    // Returns 0 on success, and -1 for null text or a short write.
    return text == nullptr ? -1 : (WriteWide(stream, std::u16string(text)) < 0 ? -1 : 0);
}
