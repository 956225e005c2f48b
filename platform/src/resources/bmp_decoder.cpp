/*
 * Turns an uncompressed 8- or 24-bit BMP, given either as a whole file or as a packed DIB, into a
 * Surface. ReadBmpLayout checks every size and offset against the byte span and records where
 * rows, stride and palette lie. DecodeBmpPixels then indexes without checks, so it must only get a
 * layout read from the same bytes. DecodeBmp chains the two and gives nullopt when the layout is
 * refused.
 */
#include <cstdlib>

#include "platform/byte_order.h"
#include "platform/resources.h"

namespace platform::resources {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40; // BITMAPINFOHEADER; V4 and V5 headers extend it
constexpr uint32_t kLargestHeaderSize = 124;
constexpr uint32_t kCompressionRgb = 0;
// Larger pictures than any screen of the head unit are refused before anything is allocated.
constexpr int kLargestSide = 16384;

} // namespace

std::optional<BmpLayout> ReadBmpLayout(std::span<const uint8_t> bytes) {
    // A BMP file starts with "BM" and a file header; a packed DIB starts with its info header.
    const bool file = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    const size_t info = file ? kFileHeaderSize : 0;
    if (bytes.size() < info + kInfoHeaderSize) {
        return std::nullopt;
    }
    const uint32_t headerSize = ReadU32(bytes, info);
    // Because info plus 40 bytes fit, the subtraction cannot wrap, and the palette offset derived
    // from headerSize stays inside the span.
    if (headerSize < kInfoHeaderSize || headerSize > kLargestHeaderSize ||
        headerSize > bytes.size() - info) {
        return std::nullopt;
    }
    const int32_t width = ReadI32(bytes, info + 4);
    const int32_t rawHeight = ReadI32(bytes, info + 8);
    const uint16_t planes = ReadU16(bytes, info + 12);
    const uint16_t bitCount = ReadU16(bytes, info + 14);
    const uint32_t compression = ReadU32(bytes, info + 16);
    const uint32_t colorsUsed = ReadU32(bytes, info + 32);
    // A negative height marks rows stored top-down; the side limit also keeps std::abs away from
    // INT_MIN.
    if (width <= 0 || width > kLargestSide || rawHeight == 0 || rawHeight < -kLargestSide ||
        rawHeight > kLargestSide || planes != 1 || compression != kCompressionRgb ||
        (bitCount != 8 && bitCount != 24)) {
        return std::nullopt;
    }
    BmpLayout layout;
    layout.width = width;
    layout.height = std::abs(rawHeight);
    layout.topDown = rawHeight < 0;
    layout.bitCount = bitCount;

    // The palette follows the info header: for 8 bits, the colours the pixels index; a 24-bit
    // bitmap may carry an optional table that nothing uses.
    const size_t paletteAt = info + headerSize;
    size_t paletteCount = colorsUsed;
    if (bitCount == 8 && paletteCount == 0) {
        paletteCount = 256;
    }
    // The count is capped at 256 first, so paletteCount * 4 cannot overflow.
    if (paletteCount > 256 || paletteCount * 4 > bytes.size() - paletteAt) {
        return std::nullopt;
    }
    // A file gives the pixel offset at byte 10 of its file header. A packed DIB's pixels follow
    // the palette: 40-byte header plus 256 entries gives 40 + 1024 = 1064.
    layout.pixelsAt = file ? size_t(ReadU32(bytes, 10)) : paletteAt + paletteCount * 4;
    if (layout.pixelsAt < paletteAt + (bitCount == 8 ? paletteCount * 4 : 0)) {
        return std::nullopt;
    }
    // Rows are padded to 4 bytes: width 5 at 24 bits is 120 bits, (120 + 31) / 32 = 4 words, so 16
    // bytes.
    layout.stride = ((size_t(width) * bitCount + 31) / 32) * 4;
    // Dividing rather than multiplying stride by height avoids overflow.
    if (layout.pixelsAt > bytes.size() ||
        (bytes.size() - layout.pixelsAt) / layout.stride < size_t(layout.height)) {
        return std::nullopt;
    }
    if (bitCount == 8) {
        for (size_t i = 0; i < paletteCount; ++i) {
            const size_t at = paletteAt + i * 4;
            layout.palette[i] = MakePixel(bytes[at + 2], bytes[at + 1], bytes[at]);
        }
    }
    return layout;
}

Surface DecodeBmpPixels(const BmpLayout& layout, std::span<const uint8_t> bytes) {
    Surface surface(layout.width, layout.height);
    for (int y = 0; y < layout.height; ++y) {
        // Bottom-up bitmaps store the last row first.
        const size_t sourceRow = size_t(layout.topDown ? y : layout.height - 1 - y);
        const uint8_t* row = bytes.data() + layout.pixelsAt + sourceRow * layout.stride;
        auto target = surface.Row(y);
        if (layout.bitCount == 8) {
            for (int x = 0; x < layout.width; ++x) {
                target[size_t(x)] = layout.palette[row[x]];
            }
        } else {
            for (int x = 0; x < layout.width; ++x) {
                const uint8_t* p = row + size_t(x) * 3;
                // Pixel bytes are stored blue, green, red, so they are passed last byte first, as
                // the palette entries are.
                target[size_t(x)] = MakePixel(p[2], p[1], p[0]);
            }
        }
    }
    return surface;
}

std::optional<Surface> DecodeBmp(std::span<const uint8_t> bytes) {
    const auto layout = ReadBmpLayout(bytes);
    if (!layout) {
        return std::nullopt;
    }
    return DecodeBmpPixels(*layout, bytes);
}

} // namespace platform::resources
