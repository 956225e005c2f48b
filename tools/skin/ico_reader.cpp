/*
 * Decodes an icon file whose images are all square, uncompressed 32-bit, and carry an AND mask.
 * The directory and each entry are checked against the file's size before any byte they describe
 * is read, and the first failure returns only an error message. Pixel rows and mask rows are
 * stored bottom-up in the file and come out top-down, with one transparency flag per pixel.
 */
#include "ico_reader.h"

#include "byte_order.h"

#include <cstddef>

namespace skin {

namespace {
constexpr std::size_t directory_size = 6;
constexpr std::size_t entry_size = 16;
constexpr std::size_t info_header_size = 40;
// Caps the entry count so the directory size check cannot be pushed past a small bound.
constexpr std::size_t most_entries = 64;

IcoDecodeResult failure(std::string message)
{
    IcoDecodeResult result;
    result.error = std::move(message);
    return result;
}
}  // namespace

IcoDecodeResult decode_ico(std::span<const std::uint8_t> file)
{
    if (file.size() < directory_size) {
        return failure("shorter than the icon directory");
    }
    // The first word is reserved and must be 0; a type of 1 marks an icon.
    if (get_u16(file, 0) != 0 || get_u16(file, 2) != 1) {
        return failure("not an icon file");
    }
    const std::size_t count = get_u16(file, 4);
    if (count == 0 || count > most_entries) {
        return failure("entry count out of range");
    }
    if (file.size() < directory_size + count * entry_size) {
        return failure("directory runs past the end of the file");
    }

    IcoDecodeResult result;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = directory_size + i * entry_size;
        // An entry byte of 0 stands for a side of 256.
        const std::size_t side = file[entry] == 0 ? 256 : file[entry];
        if (file[entry + 1] != file[entry]) {
            return failure("image is not square");
        }
        const std::size_t bytes = get_u32(file, entry + 8);
        const std::size_t offset = get_u32(file, entry + 12);
        // Written as bytes > size - offset, so adding offset and bytes can never overflow.
        if (offset > file.size() || bytes > file.size() - offset) {
            return failure("image runs past the end of the file");
        }
        // Mask rows hold one bit per pixel, padded to a multiple of 4 bytes: 16 or 32 pixels give
        // 4 bytes, 48 give 8.
        const std::size_t mask_stride = ((side + 31) / 32) * 4;
        if (bytes < info_header_size + side * side * 4 + mask_stride * side) {
            return failure("image shorter than its pixels and mask");
        }
        const auto header = file.subspan(offset, bytes);
        // The stated height is twice the side, because it counts both the colour rows and the mask
        // rows.
        if (get_u32(header, 0) != info_header_size || get_u32(header, 4) != side || get_u32(header, 8) != side * 2) {
            return failure("image header does not match its directory entry");
        }
        if (get_u16(header, 14) != 32 || get_u32(header, 16) != 0) {
            return failure("image is not uncompressed 32-bit");
        }

        IcoImageEntry decoded;
        decoded.image.size = static_cast<int>(side);
        decoded.image.bgra.resize(side * side * 4);
        decoded.transparent.resize(side * side);
        const std::size_t colour_at = info_header_size;
        const std::size_t mask_at = colour_at + side * side * 4;
        for (std::size_t row = 0; row < side; ++row) {
            // Rows are stored bottom-up, so output row 0 comes from the last stored row.
            const std::size_t from = colour_at + (side - 1 - row) * side * 4;
            for (std::size_t b = 0; b < side * 4; ++b) {
                decoded.image.bgra[row * side * 4 + b] = header[from + b];
            }
            const std::size_t mask_row = mask_at + (side - 1 - row) * mask_stride;
            for (std::size_t x = 0; x < side; ++x) {
                // The leftmost pixel is the high bit of each byte, and a set bit means
                // transparent.
                decoded.transparent[row * side + x] = (header[mask_row + x / 8] & (0x80u >> (x % 8))) != 0;
            }
        }
        result.entries.push_back(std::move(decoded));
    }
    return result;
}

}  // namespace skin
