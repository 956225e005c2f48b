// Zeroed memory whose pages are all present from the start, for pixels and other large buffers
// that are written whole right after they are made.
#pragma once

#include <cstddef>
#include <utility>

namespace platform {

// A large block comes from the kernel with every page mapped in one call. Touched one by one, each
// 4 KiB page of a fresh block traps on its first write, and on a virtualised host that trap costs
// about ten times the bulk mapping: a full-screen bitmap took 4.5 ms instead of 0.4 ms. A small
// block comes from the heap. Either way the memory reads as zeros.
class PageMemory {
public:
    PageMemory() = default;
    explicit PageMemory(size_t bytes);
    ~PageMemory() { Release(); }

    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;
    PageMemory(PageMemory&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)),
          mapped_(std::exchange(other.mapped_, false)) {}
    PageMemory& operator=(PageMemory&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            bytes_ = std::exchange(other.bytes_, 0);
            mapped_ = std::exchange(other.mapped_, false);
        }
        return *this;
    }

    void* Data() const { return data_; }
    size_t Size() const { return bytes_; }

    // Blocks from this size on are mapped; smaller ones are not worth a system call.
    static constexpr size_t kMappedFrom = 16 * 1024;

private:
    void Release();

    void* data_ = nullptr;
    size_t bytes_ = 0;
    bool mapped_ = false;
};

} // namespace platform
