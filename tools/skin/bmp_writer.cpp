/*
 * Encodes an IndexedImage as an 8-bit BI_RGB bitmap with fixed 14- and 40-byte headers, a
 * 256-entry palette block and rows written bottom-up, each padded with zeros to a multiple of four
 * bytes.
 */
#include "bmp_writer.h"

#include "byte_order.h"

#include <cstddef>

namespace skin {

namespace {
constexpr std::uint32_t file_header_size = 14;
constexpr std::uint32_t info_header_size = 40;
constexpr std::uint32_t palette_bytes = 256 * 4;
constexpr std::uint32_t pixels_per_metre = 2835;  // 72 dpi
}  // namespace

std::vector<std::uint8_t> encode_bmp(const IndexedImage& image)
{
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    // Width 5 gives stride 8, so each row gets 3 zero bytes.
    const std::uint32_t stride = (width + 3) & ~3u;
    const std::uint32_t pixel_offset = file_header_size + info_header_size + palette_bytes;
    const std::uint32_t image_size = stride * height;

    std::vector<std::uint8_t> out;
    out.reserve(pixel_offset + image_size);
    out.push_back('B');
    out.push_back('M');
    // bfSize counts the whole file; the pixels start after 14 + 40 + 1024 = 1078 bytes.
    put_u32(out, pixel_offset + image_size);
    put_u32(out, 0);
    put_u32(out, pixel_offset);

    put_u32(out, info_header_size);
    put_u32(out, width);
    put_u32(out, height);  // positive: rows run bottom-up
    put_u16(out, 1);
    put_u16(out, 8);
    put_u32(out, 0);  // BI_RGB
    put_u32(out, image_size);
    put_u32(out, pixels_per_metre);
    put_u32(out, pixels_per_metre);
    // biClrUsed always says 256, whatever image.palette_size holds.
    put_u32(out, 256);
    put_u32(out, 0);

    for (const Rgb& c : image.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }

    // Counts down from height - 1 to 0, so the bottom image row is written first; the
    // post-decrement test stops the unsigned counter before it wraps.
    for (std::uint32_t row = height; row-- > 0;) {
        const std::size_t begin = static_cast<std::size_t>(row) * width;
        out.insert(out.end(), image.indices.begin() + static_cast<std::ptrdiff_t>(begin),
                   image.indices.begin() + static_cast<std::ptrdiff_t>(begin + width));
        out.insert(out.end(), stride - width, 0);
    }
    return out;
}

}  // namespace skin
