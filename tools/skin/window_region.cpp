/*
 * Reads a region file of a 32-byte little-endian header and 16-byte rectangles, each four signed
 * 32-bit edges, into a WindowRegion. The result is an error text, or empty on success.
 */
#include "window_region.h"

#include "file_bytes.h"

#include <cstddef>
#include <cstdint>

namespace skin {

namespace {

constexpr std::size_t header_size = 32;
constexpr std::size_t rect_size = 16;
constexpr std::uint32_t rectangles_type = 1;  // RDH_RECTANGLES
// A shape of a screen of 800 x 480 pixels never needs more bands than that.
constexpr std::uint32_t most_rects = 4096;

std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // The last byte is widened to 32 bits before the shift by 24, so the promoted int cannot
    // overflow into its sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

int i32_at(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<int>(static_cast<std::int32_t>(u32_at(b, at)));
}

}  // namespace

std::string read_window_region(const std::string& path, WindowRegion& region)
{
    // Cleared first, so any failure leaves the region empty.
    region.rects.clear();
    const auto bytes = read_file_bytes(path);
    if (!bytes) {
        return "cannot read " + path;
    }
    const std::vector<std::uint8_t>& b = *bytes;
    if (b.size() < header_size || u32_at(b, 0) != header_size || u32_at(b, 4) != rectangles_type) {
        return path + " is no region";
    }
    const std::uint32_t count = u32_at(b, 8);
    // The count is limited before the size check, so the product cannot wrap. Two rectangles need
    // exactly 32 + 32 = 64 bytes.
    if (count > most_rects || b.size() != header_size + count * rect_size) {
        return path + " holds a rectangle count that does not match its size";
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = header_size + i * rect_size;
        region.rects.push_back({i32_at(b, at), i32_at(b, at + 4), i32_at(b, at + 8), i32_at(b, at + 12)});
    }
    return {};
}

}  // namespace skin
