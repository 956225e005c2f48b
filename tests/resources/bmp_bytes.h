// Small BMP files built byte by byte, for the decoder's tests and the resource fixtures.
#pragma once

#include <cstdint>
#include <vector>

namespace resources_test {

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

struct BmpLayout {
    int width = 0;
    int height = 0;   // rows; stored negative when topDown
    int bitCount = 8; // 8 or 24
    bool topDown = false;
    bool fileHeader = true;        // "BM" file, else a packed DIB
    std::vector<uint32_t> palette; // 0x00RRGGBB, 8-bit only
    std::vector<uint32_t> pixels;  // 8-bit: indices; 24-bit: 0x00RRGGBB; rows top to bottom
    uint32_t compression = 0;
    uint16_t planes = 1;
    uint32_t gapBeforePixels = 0; // extra bytes between palette and pixels (file form)
};

inline std::vector<uint8_t> MakeBmp(const BmpLayout& layout) {
    const size_t stride = ((size_t(layout.width) * size_t(layout.bitCount) + 31) / 32) * 4;
    const size_t paletteBytes = layout.palette.size() * 4;
    const size_t headerBytes = (layout.fileHeader ? 14 : 0) + 40;
    const size_t pixelsAt = headerBytes + paletteBytes + layout.gapBeforePixels;
    std::vector<uint8_t> out;
    if (layout.fileHeader) {
        out.push_back('B');
        out.push_back('M');
        Put32(out, uint32_t(pixelsAt + stride * size_t(layout.height)));
        Put32(out, 0);
        Put32(out, uint32_t(pixelsAt));
    }
    Put32(out, 40);
    Put32(out, uint32_t(layout.width));
    Put32(out, uint32_t(layout.topDown ? -layout.height : layout.height));
    Put16(out, layout.planes);
    Put16(out, uint32_t(layout.bitCount));
    Put32(out, layout.compression);
    Put32(out, uint32_t(stride * size_t(layout.height)));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, uint32_t(layout.palette.size()));
    Put32(out, 0);
    for (uint32_t c : layout.palette) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c >> 16));
        out.push_back(0);
    }
    out.resize(out.size() + layout.gapBeforePixels, 0xEE);
    for (int row = 0; row < layout.height; ++row) {
        // Bottom-up files store the last row first.
        const int y = layout.topDown ? row : layout.height - 1 - row;
        const size_t start = out.size();
        for (int x = 0; x < layout.width; ++x) {
            const uint32_t v = layout.pixels[size_t(y) * size_t(layout.width) + size_t(x)];
            if (layout.bitCount == 8) {
                out.push_back(uint8_t(v));
            } else {
                out.push_back(uint8_t(v));
                out.push_back(uint8_t(v >> 8));
                out.push_back(uint8_t(v >> 16));
            }
        }
        out.resize(start + stride, 0);
    }
    return out;
}

// A 3 x 2 bitmap with a 3-colour palette: red green blue / blue magenta red.
inline BmpLayout Small8() {
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    s.palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF};
    s.pixels = {0, 1, 2, 2, 3, 0};
    return s;
}

// A 3 x 2 24-bit bitmap (rows of 9 bytes padded to 12).
inline BmpLayout Small24() {
    BmpLayout s;
    s.width = 3;
    s.height = 2;
    s.bitCount = 24;
    s.pixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203};
    return s;
}

} // namespace resources_test
