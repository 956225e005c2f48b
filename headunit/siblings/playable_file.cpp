/*
 * Classifies a device path as playable, not playable, or on a disk that has gone, using its
 * attributes, an open for reading and the file size.
 */
#include "headunit/siblings/playable_file.h"

namespace siblings {

bool IsDiskError(DWORD error) {
    return error == ERROR_DEVICE_REMOVED || error == ERROR_READ_FAULT || error == ERROR_GEN_FAILURE;
}

Playability PlayabilityOf(const std::u16string& devicePath) {
    // A failed call is sorted by its last error: a disk error means the disk is gone, and any
    // other error means a file that cannot play.
    auto refused = [] {
        return IsDiskError(GetLastError()) ? Playability::DiskGone : Playability::CannotPlay;
    };
    const DWORD attributes = GetFileAttributesW(devicePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return refused();
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Playability::CannotPlay;
    }
    HANDLE file = CreateFileW(devicePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return refused();
    }
    DWORD high = 0;
    // GetFileSize returns 0xFFFFFFFF both on failure and for a size whose low word is that value,
    // so the error is cleared first and checked afterwards.
    SetLastError(ERROR_SUCCESS);
    const DWORD low = GetFileSize(file, &high);
    const bool failed = low == 0xFFFFFFFFu && GetLastError() != ERROR_SUCCESS;
    const Playability result = failed                    ? refused()
                               : (low != 0 || high != 0) ? Playability::Playable
                                                         : Playability::CannotPlay;
    CloseHandle(file);
    return result;
}

} // namespace siblings
