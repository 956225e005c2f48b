#include "headunit/siblings/playable_file.h"

#include <windows.h>

namespace siblings {

bool IsPlayableFile(const std::u16string& devicePath) {
    const DWORD attributes = GetFileAttributesW(devicePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    HANDLE file = CreateFileW(devicePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD high = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD low = GetFileSize(file, &high);
    const bool failed = low == 0xFFFFFFFFu && GetLastError() != ERROR_SUCCESS;
    CloseHandle(file);
    return !failed && (low != 0 || high != 0);
}

} // namespace siblings
