// A player's reads of the file it plays, while it plays it: small pieces, one at each step, as a
// real player streams its file from the disk. The stand-ins' files hold a moment of sound that
// "plays" for seconds, so the reads start again from the top at the end of the file and go on for
// as long as the file plays: a disk that goes is noticed at the next step.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace siblings {

class FileStream {
public:
    // A piece of a read: small, as a player's buffer refills.
    static constexpr DWORD kPieceBytes = 4096;

    FileStream() = default;
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Opens the file; false with the platform's error (GetLastError) when it cannot.
    bool Open(const std::u16string& devicePath);
    // Reads the next piece; false with the error when the read fails.
    bool ReadNext();
    void Close();
    bool IsOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    // Bytes read since the file was opened.
    unsigned long long BytesRead() const { return read_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::vector<char> piece_ = std::vector<char>(kPieceBytes);
    unsigned long long read_ = 0;
};

} // namespace siblings
