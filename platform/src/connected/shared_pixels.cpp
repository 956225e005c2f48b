#include "platform/shared_pixels.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/display_protocol.h"

namespace platform::display {

namespace {

// Unmaps the memory when the last surface that uses it goes.
struct Mapping {
    void* address = nullptr;
    size_t size = 0;
    ~Mapping() {
        if (address != nullptr) {
            munmap(address, size);
        }
    }
};

bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
}

} // namespace

std::shared_ptr<Surface> CreateSharedSurface(int width, int height, UniqueFd& fd) {
    if (!SizeAllowed(width, height)) {
        return nullptr;
    }
    const size_t size = size_t(width) * size_t(height) * sizeof(Pixel);
    UniqueFd memory(memfd_create("headunit-surface", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!memory.Valid() || ftruncate(memory.Get(), off_t(size)) != 0 ||
        fcntl(memory.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        return nullptr;
    }
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, memory.Get(), 0);
    if (address == MAP_FAILED) {
        return nullptr;
    }
    // The program paints the whole surface at once: its pages are made present and writable in
    // one call rather than trapping one by one (see PageMemory). Without it (an older kernel)
    // they come on first touch.
    madvise(address, size, MADV_POPULATE_WRITE);
    auto mapping = std::make_shared<Mapping>();
    mapping->address = address;
    mapping->size = size;
    fd = std::move(memory);
    return std::make_shared<Surface>(width, height, static_cast<Pixel*>(address), mapping);
}

std::shared_ptr<const Surface> MapSharedSurface(int fd, int width, int height) {
    if (fd < 0 || !SizeAllowed(width, height)) {
        return nullptr;
    }
    // Without the seal the owner could shrink the file under the mapping, and a read of the lost
    // pages would kill this process.
    const int seals = fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0) {
        return nullptr;
    }
    const size_t size = size_t(width) * size_t(height) * sizeof(Pixel);
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) < size) {
        return nullptr;
    }
    void* address = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) {
        return nullptr;
    }
    auto mapping = std::make_shared<Mapping>();
    mapping->address = address;
    mapping->size = size;
    // The mapping is read-only: the surface is only ever read through a const reference.
    return std::make_shared<const Surface>(width, height, static_cast<Pixel*>(address), mapping);
}

} // namespace platform::display
