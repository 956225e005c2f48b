#include "platform/page_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace platform {

PageMemory::PageMemory(size_t bytes) : bytes_(bytes) {
    if (bytes == 0) {
        return;
    }
    if (bytes >= kMappedFrom) {
        void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (address != MAP_FAILED) {
            data_ = address;
            mapped_ = true;
            return;
        }
        // Out of address space or of pages to populate: the heap is the last resort.
    }
    data_ = std::calloc(bytes, 1);
    if (data_ == nullptr) {
        throw std::bad_alloc();
    }
}

void PageMemory::Release() {
    if (data_ == nullptr) {
        return;
    }
    if (mapped_) {
        munmap(data_, bytes_);
    } else {
        std::free(data_);
    }
    data_ = nullptr;
}

} // namespace platform
