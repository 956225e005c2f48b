/*
 * Decodes an uncompressed 8-bit palette BMP into an IndexedImage, checking each header field and
 * offset against the span before reading it, since the byte helpers do no bounds checks. Any
 * failure returns a result holding only an error message. Rows come out top-down whether the file
 * stores them bottom-up or top-down, and each pixel index is checked against the palette length.
 */
#include "bmp_reader.h"

#include "byte_order.h"

#include <cstddef>

namespace skin {

namespace {
constexpr std::size_t file_header_size = 14;
constexpr std::size_t info_header_size = 40;
// Also bounds stride * rows in the size check to at most 16384 * 16384.
constexpr std::int64_t largest_side = 16384;

BmpDecodeResult failure(std::string message)
{
    BmpDecodeResult result;
    result.error = std::move(message);
    return result;
}
}  // namespace

BmpDecodeResult decode_bmp(std::span<const std::uint8_t> file)
{
    // Both headers (54 bytes) must be present before any field is read.
    if (file.size() < file_header_size + info_header_size) {
        return failure("shorter than the bitmap headers");
    }
    if (file[0] != 'B' || file[1] != 'M') {
        return failure("no BM signature");
    }
    const std::size_t pixel_offset = get_u32(file, 10);
    const std::size_t header_size = get_u32(file, 14);
    // Larger info headers are accepted; the palette then starts after the whole header.
    if (header_size < info_header_size || header_size > file.size() - file_header_size) {
        return failure("info header size out of range");
    }
    const auto width = static_cast<std::int32_t>(get_u32(file, 18));
    const auto signed_height = static_cast<std::int32_t>(get_u32(file, 22));
    const bool bottom_up = signed_height > 0;
    // Positive height means bottom-up rows, negative top-down; negating in 64 bits keeps INT32_MIN
    // from overflowing.
    const std::int64_t height = bottom_up ? std::int64_t{signed_height} : -std::int64_t{signed_height};
    if (width <= 0 || width > largest_side || height == 0 || height > largest_side) {
        return failure("width or height out of range");
    }
    if (get_u16(file, 26) != 1) {
        return failure("planes is not 1");
    }
    if (get_u16(file, 28) != 8) {
        return failure("not 8 bits per pixel");
    }
    if (get_u32(file, 30) != 0) {
        return failure("compressed (not BI_RGB)");
    }
    std::size_t colours = get_u32(file, 46);
    // A colour count of zero means the full 256 entries.
    if (colours == 0) {
        colours = 256;
    }
    if (colours > 256) {
        return failure("more than 256 palette entries");
    }
    const std::size_t palette_offset = file_header_size + header_size;
    // The palette must end at or before the pixels: with a 40-byte header and 256 colours,
    // pixel_offset must be at least 1078. Since pixel_offset is then checked against the file
    // size, every palette read is in bounds.
    if (pixel_offset < palette_offset + colours * 4) {
        return failure("pixel data overlaps the palette");
    }
    // Rows are padded to a multiple of 4 bytes: width 5 gives stride 8.
    const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    const std::size_t rows = static_cast<std::size_t>(height);
    // The offset is checked first so the subtraction cannot wrap.
    if (pixel_offset > file.size() || file.size() - pixel_offset < stride * rows) {
        return failure("pixel data runs past the end of the file");
    }

    BmpDecodeResult result;
    IndexedImage& image = result.image;
    image.width = width;
    image.height = static_cast<int>(height);
    image.palette_size = static_cast<int>(colours);
    for (std::size_t i = 0; i < colours; ++i) {
        const std::size_t at = palette_offset + i * 4;
        // Entries are stored blue, green, red, reserved; the reserved byte is dropped.
        image.palette[i] = {file[at + 2], file[at + 1], file[at]};
    }
    image.indices.resize(static_cast<std::size_t>(width) * rows);
    for (std::size_t row = 0; row < rows; ++row) {
        // For bottom-up files, output row 0 comes from the last stored row.
        const std::size_t source_row = bottom_up ? rows - 1 - row : row;
        const std::size_t from = pixel_offset + source_row * stride;
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const std::uint8_t index = file[from + x];
            if (index >= colours) {
                return failure("pixel index past the palette");
            }
            image.indices[row * static_cast<std::size_t>(width) + x] = index;
        }
    }
    return result;
}

}  // namespace skin
