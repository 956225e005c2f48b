// The C runtime's buffered streams by device path, and wide output as UTF-8.
#include <windows.h>

#include <cerrno>
#include <string>

#include "device_fs.h"
#include "platform/unicode.h"
#include "wide_format.h"

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
    if (path == nullptr || mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string narrowMode = platform::Utf16ToUtf8(mode);
    if (narrowMode.empty() || narrowMode.find_first_not_of("rwa+bt") != std::string::npos) {
        errno = EINVAL;
        return nullptr;
    }
    const bool creates = narrowMode[0] == 'w' || narrowMode[0] == 'a';
    auto resolved = platform::fs::Resolve(path, creates ? platform::fs::Lookup::LastMayBeNew
                                                        : platform::fs::Lookup::Existing);
    if (!resolved) {
        const DWORD error = GetLastError();
        errno = error == ERROR_ACCESS_DENIED    ? EACCES
                : error == ERROR_DEVICE_REMOVED ? ENODEV
                                                : ENOENT;
        return nullptr;
    }
    if (resolved->exists && S_ISDIR(resolved->info.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    std::string hostMode;
    for (char c : narrowMode) {
        if (c != 't') {
            hostMode += c;
        }
    }
    hostMode += 'e'; // close on exec
    return fopen(resolved->host.c_str(), hostMode.c_str());
}

namespace {

int WriteWide(FILE* stream, const std::u16string& text) {
    const std::string bytes = platform::Utf16ToUtf8(text);
    if (fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) {
        return -1;
    }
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
    return text == nullptr ? -1 : (WriteWide(stream, std::u16string(text)) < 0 ? -1 : 0);
}
