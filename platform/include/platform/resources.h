// Resources in the layer: modules and their resources, the container format that carries them,
// and the decoding of bitmap resources.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.h"

namespace platform::resources {

// A resource name or type: a number (1..65535) or a string.
struct ResourceId {
    bool isNumber = true;
    uint16_t number = 0;
    std::u16string text;

    static ResourceId Number(uint16_t n) { return {true, n, {}}; }
    static ResourceId Text(std::u16string_view s) { return {false, 0, std::u16string(s)}; }
    // Strings compare without regard to case.
    bool Matches(const ResourceId& other) const;
};

inline constexpr uint16_t kBitmapType = 2;
inline constexpr uint16_t kIconType = 3;
inline constexpr uint16_t kGroupIconType = 14;

// One resource as a container holds it.
struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    std::span<const uint8_t> data;
};

// The container of a module's resources, little-endian: the file format of resource libraries
// (Halvane.DLL) and the blob compiled into programs.
//
//   offset 0   4 bytes   magic "HURC"
//          4   u32       version, 1
//          8   u32       number of entries n (each 16 bytes)
//         12   u32       size of the whole container in bytes
//         16   n × 16    entries: type ref, name ref, data offset, data size (u32 each)
//   then strings and data anywhere after the entries, inside the container.
//
// A ref below 0x10000 is a numeric id (1..65535); a ref with bit 31 set is the offset (bits 0..30)
// of a string: u16 length in units (1..256), then the UTF-16LE units.
inline constexpr char kContainerMagic[4] = {'H', 'U', 'R', 'C'};
inline constexpr uint32_t kContainerVersion = 1;
inline constexpr size_t kContainerHeaderSize = 16;
inline constexpr size_t kContainerEntrySize = 16;
inline constexpr size_t kLongestResourceString = 256;

// The entries of a container, pointing into `bytes`; nothing when any length or offset is wrong.
std::optional<std::vector<ResourceEntry>> ParseContainer(std::span<const uint8_t> bytes);
// A container holding the entries, in their order.
std::vector<uint8_t> WriteContainer(std::span<const ResourceEntry> entries);

// Adds a container to the program's own module (the code that the resource compiler generates
// calls this while the program starts). The bytes must live as long as the program. False when the
// container is malformed.
bool RegisterProgramResources(std::span<const uint8_t> container);

// An 8-bit palette or 24-bit BI_RGB bitmap, bottom-up or top-down, as a BMP file ("BM" header) or
// a packed DIB (the header directly followed by its palette and pixels), as 0x00RRGGBB pixels;
// nothing when the bytes are not such a bitmap or are cut short.
std::optional<Surface> DecodeBmp(std::span<const uint8_t> bytes);

// Where a bitmap's pixels lie in its bytes and how they read, once every header, size and offset
// has been checked: decoding them then cannot fail.
struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    size_t stride = 0;
    size_t pixelsAt = 0;
    Pixel palette[256] = {}; // indices past the palette draw black
};

// The layout of a bitmap that DecodeBmp would decode; nothing where it would refuse.
std::optional<BmpLayout> ReadBmpLayout(std::span<const uint8_t> bytes);
// The pixels of bytes that ReadBmpLayout accepted with that layout.
Surface DecodeBmpPixels(const BmpLayout& layout, std::span<const uint8_t> bytes);

} // namespace platform::resources
