#include "platform/page_memory.h"

#include <sys/mman.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace platform {

namespace {

// Mappings given back, kept for the next block of the same size. A paint makes its off-screen
// bitmap and drops it again each time (a tap on a row of the file list paints three times), and
// unmapping flushes the address space's translations: on this virtualised host the three mappings
// of a tap cost more than writing its 520,000-byte playlist. A kept block is already present and
// is only zeroed again.
class KeptMappings {
public:
    static KeptMappings& Instance() {
        static KeptMappings instance;
        return instance;
    }

    // A kept block of exactly that size, zeroed, or null.
    void* Take(size_t bytes) {
        void* found = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            for (size_t i = 0; i < count_; ++i) {
                if (blocks_[i].bytes == bytes) {
                    found = blocks_[i].data;
                    total_ -= bytes;
                    blocks_[i] = blocks_[--count_];
                    break;
                }
            }
        }
        if (found != nullptr) {
            std::memset(found, 0, bytes);
        }
        return found;
    }

    // Keeps the block when there is room; false when the caller is to unmap it.
    bool Give(void* data, size_t bytes) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == blocks_.size() || bytes > kMaxBytes - total_) {
            return false;
        }
        blocks_[count_++] = {data, bytes};
        total_ += bytes;
        return true;
    }

private:
    // A full-screen bitmap and a few rows' fit.
    static constexpr size_t kMaxBytes = 2 * 1024 * 1024;
    struct Block {
        void* data;
        size_t bytes;
    };
    std::mutex mutex_;
    std::array<Block, 8> blocks_{};
    size_t count_ = 0;
    size_t total_ = 0;
};

} // namespace

PageMemory::PageMemory(size_t bytes) : bytes_(bytes) {
    if (bytes == 0) {
        return;
    }
    if (bytes >= kMappedFrom) {
        if (void* kept = KeptMappings::Instance().Take(bytes)) {
            data_ = kept;
            mapped_ = true;
            return;
        }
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
        if (!KeptMappings::Instance().Give(data_, bytes_)) {
            munmap(data_, bytes_);
        }
    } else {
        std::free(data_);
    }
    data_ = nullptr;
}

} // namespace platform
