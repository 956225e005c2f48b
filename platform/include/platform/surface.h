// A 32-bit pixel surface: window surfaces, bitmaps, the composed screen.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Pixels are 0x00RRGGBB (the platform's COLORREF is 0x00BBGGRR: convert at the GDI edge).
using Pixel = uint32_t;

inline constexpr Pixel MakePixel(uint8_t r, uint8_t g, uint8_t b) {
    return (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
}
inline constexpr uint8_t RedOf(Pixel p) { return uint8_t(p >> 16); }
inline constexpr uint8_t GreenOf(Pixel p) { return uint8_t(p >> 8); }
inline constexpr uint8_t BlueOf(Pixel p) { return uint8_t(p); }

class Surface {
public:
    Surface() = default;
    Surface(int width, int height, Pixel fill = 0)
        : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0),
          pixels_(size_t(width_) * size_t(height_), fill) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Pixel At(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    Pixel& At(int x, int y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    std::span<Pixel> Row(int y) { return {pixels_.data() + size_t(y) * size_t(width_), size_t(width_)}; }
    std::span<const Pixel> Row(int y) const {
        return {pixels_.data() + size_t(y) * size_t(width_), size_t(width_)};
    }
    std::span<Pixel> Pixels() { return pixels_; }
    std::span<const Pixel> Pixels() const { return pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

} // namespace platform
