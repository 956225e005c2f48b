// A 32-bit pixel surface: window surfaces, bitmaps, the composed screen.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "platform/page_memory.h"

namespace platform {

// Pixels are 0x00RRGGBB (the platform's COLORREF is 0x00BBGGRR: convert at the GDI edge).
using Pixel = uint32_t;

// The red byte goes to bits 16..23, green to 8..15 and blue to 0..7, so MakePixel(0x12, 0x34,
// 0x56) is 0x00123456. That is the reverse byte order of the RGB macro's COLORREF.
inline constexpr Pixel MakePixel(uint8_t r, uint8_t g, uint8_t b) {
    return (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
inline constexpr uint8_t RedOf(Pixel p) {
    return uint8_t(p >> 16);
}
inline constexpr uint8_t GreenOf(Pixel p) {
    return uint8_t(p >> 8);
}
inline constexpr uint8_t BlueOf(Pixel p) {
    return uint8_t(p);
}

// Owns its pixels, or uses memory that someone else provides (shared memory of a window surface),
// kept alive by the holder it is given.
class Surface {
public:
    Surface() = default;
    // A zero or negative size clamps to 0, which leaves an empty surface with no pixels. owned_ is
    // sized by Count(), which reads width_ and height_, so those members must stay declared before
    // owned_, and pixels_ after it.
    Surface(int width, int height, Pixel fill = 0)
        : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
          owned_(Count() * sizeof(Pixel)), pixels_(static_cast<Pixel*>(owned_.Data())) {
        if (fill != 0) {
            std::fill_n(pixels_, Count(), fill); // the memory is zeros already
        }
    }
    // The surface does not own these pixels and never frees them; holder keeps them alive. The
    // caller must supply at least width × height pixels.
    Surface(int width, int height, Pixel* external, std::shared_ptr<void> holder)
        : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
          holder_(std::move(holder)), pixels_(external) {}

    Surface(const Surface& other) { *this = other; }
    // A copy always owns fresh memory, even when the source uses external pixels. Copying a
    // shared-memory surface therefore detaches it from that memory.
    Surface& operator=(const Surface& other) {
        if (this == &other) {
            return *this;
        }
        width_ = other.width_;
        height_ = other.height_;
        owned_ = PageMemory(other.Count() * sizeof(Pixel));
        holder_.reset();
        pixels_ = static_cast<Pixel*>(owned_.Data());
        // An empty source may have no pixel pointer, so the copy is skipped for zero pixels.
        if (other.Count() != 0) {
            std::memcpy(pixels_, other.pixels_, other.Count() * sizeof(Pixel));
        }
        return *this;
    }
    Surface(Surface&& other) noexcept { *this = std::move(other); }
    Surface& operator=(Surface&& other) noexcept {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        owned_ = std::move(other.owned_);
        holder_ = std::move(other.holder_);
        // With a holder, the external pointer carries over. Otherwise the pointer is read again
        // from the moved owned_. The source is left empty with a null pointer.
        pixels_ = holder_ ? other.pixels_ : static_cast<Pixel*>(owned_.Data());
        other.pixels_ = nullptr;
        return *this;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // There is no bounds check; test Contains first. The index is row-major, y × width + x in
    // size_t, so on an 800-wide surface the pixel (3, 2) is element 1603.
    Pixel At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    Pixel& At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    std::span<Pixel> Row(int y) { return {pixels_ + size_t(y) * size_t(width_), size_t(width_)}; }
    std::span<const Pixel> Row(int y) const {
        return {pixels_ + size_t(y) * size_t(width_), size_t(width_)};
    }
    std::span<Pixel> Pixels() { return {pixels_, Count()}; }
    std::span<const Pixel> Pixels() const { return {pixels_, Count()}; }

private:
    size_t Count() const { return size_t(width_) * size_t(height_); }

    int width_ = 0;
    int height_ = 0;
    PageMemory owned_;
    std::shared_ptr<void> holder_;
    // This points either into owned_ or into external memory kept alive by holder_.
    Pixel* pixels_ = nullptr;
};

} // namespace platform
