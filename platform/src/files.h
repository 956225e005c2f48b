// The kernel object behind a file handle, and the share-mode bookkeeping between open handles.
#pragma once

#include <sys/types.h>

#include "handles.h"
#include "platform/unique_fd.h"

namespace platform {

class FileObject : public KernelObject {
public:
    FileObject(UniqueFd fd, DWORD access, DWORD shareMode, dev_t device, ino_t inode);
    ~FileObject() override;
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    int Fd() const { return fd_.Get(); }
    // False, with the error set, when the disk that holds the file has gone (fs::DiskAnswers).
    bool DiskAnswers() const;
    bool CanRead() const { return (access_ & (GENERIC_READ | GENERIC_ALL)) != 0; }
    bool CanWrite() const { return (access_ & (GENERIC_WRITE | GENERIC_ALL)) != 0; }

private:
    UniqueFd fd_;
    DWORD access_;
    DWORD shareMode_;
    dev_t device_;
    ino_t inode_;
    bool onFuse_;
};

} // namespace platform
