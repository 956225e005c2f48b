/*
 * Wraps a read handle that ReadNext reads in 4096-byte pieces. It rewinds after a short read, so
 * reads cycle over the file while BytesRead keeps counting.
 */
#include "headunit/siblings/file_stream.h"

namespace siblings {

FileStream::~FileStream() {
    Close();
}

bool FileStream::Open(const std::u16string& devicePath) {
    Close();
    file_ = CreateFileW(devicePath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    read_ = 0;
    return IsOpen();
}

bool FileStream::ReadNext() {
    if (!IsOpen()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    DWORD got = 0;
    if (!ReadFile(file_, piece_.data(), kPieceBytes, &got, nullptr)) {
        return false;
    }
    read_ += got;
    // A 10000-byte file reads 4096, 4096, then 1808 and rewinds. A size that is a multiple of 4096
    // rewinds after a zero-byte read.
    if (got < kPieceBytes) {
        // The end of the file: the next step reads from the top again.
        if (SetFilePointer(file_, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
            return false;
        }
    }
    return true;
}

void FileStream::Close() {
    if (IsOpen()) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
}

} // namespace siblings
