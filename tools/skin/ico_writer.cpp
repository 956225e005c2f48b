/*
 * Encodes square BGRA images as an icon file: the directory with one entry per image, then each
 * image's header, its colour rows and its mask rows, in the same order. Each entry's offset is the
 * running total of image_bytes, so the directory matches the data that follows it. Rows are
 * written bottom-up, and the mask is derived from alpha, with a bit set wherever alpha is zero.
 */
#include "ico_writer.h"

#include "byte_order.h"

#include <cstddef>

namespace skin {

namespace {
constexpr std::uint32_t directory_size = 6;
constexpr std::uint32_t entry_size = 16;
constexpr std::uint32_t info_header_size = 40;

// Mask rows are one bit per pixel, padded to whole 4-byte words.
std::uint32_t mask_stride(int size)
{
    return ((static_cast<std::uint32_t>(size) + 31) / 32) * 4;
}

std::uint32_t image_bytes(const IconImage& image)
{
    const auto side = static_cast<std::uint32_t>(image.size);
    return info_header_size + side * side * 4 + mask_stride(image.size) * side;
}
}  // namespace

std::vector<std::uint8_t> encode_ico(std::span<const IconImage> images)
{
    std::vector<std::uint8_t> out;
    put_u16(out, 0);
    put_u16(out, 1);  // icon, not cursor
    put_u16(out, static_cast<std::uint32_t>(images.size()));

    // Image data starts right after the directory; for images of 16 and 32 it starts at 6 + 32 =
    // 38, and the second at 38 + 40 + 1024 + 64 = 1166.
    std::uint32_t offset = directory_size + entry_size * static_cast<std::uint32_t>(images.size());
    for (const IconImage& image : images) {
        // The width and height bytes can only hold up to 255, so a side of 256 or more is written
        // as 0.
        out.push_back(static_cast<std::uint8_t>(image.size >= 256 ? 0 : image.size));
        out.push_back(static_cast<std::uint8_t>(image.size >= 256 ? 0 : image.size));
        out.push_back(0);  // no palette
        out.push_back(0);
        put_u16(out, 1);
        put_u16(out, 32);
        put_u32(out, image_bytes(image));
        put_u32(out, offset);
        offset += image_bytes(image);
    }

    for (const IconImage& image : images) {
        const auto side = static_cast<std::uint32_t>(image.size);
        put_u32(out, info_header_size);
        put_u32(out, side);
        put_u32(out, side * 2);  // the colour rows and the mask rows together
        put_u16(out, 1);
        put_u16(out, 32);
        put_u32(out, 0);
        // The image size field counts the colour and mask bytes, without the header.
        put_u32(out, image_bytes(image) - info_header_size);
        put_u32(out, 0);
        put_u32(out, 0);
        put_u32(out, 0);
        put_u32(out, 0);

        // Counts y down from size - 1 to 0, storing rows bottom-up.
        for (int y = image.size; y-- > 0;) {
            const std::size_t begin = static_cast<std::size_t>(y) * side * 4;
            out.insert(out.end(), image.bgra.begin() + static_cast<std::ptrdiff_t>(begin),
                       image.bgra.begin() + static_cast<std::ptrdiff_t>(begin + side * 4));
        }
        // Mask bit set = transparent, for readers that ignore the alpha channel.
        for (int y = image.size; y-- > 0;) {
            // A fresh zeroed row per line, so only pixels with zero alpha set bits.
            std::vector<std::uint8_t> row(mask_stride(image.size), 0);
            for (int x = 0; x < image.size; ++x) {
                if (image.alpha_at(x, y) == 0) {
                    row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
                }
            }
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

}  // namespace skin
