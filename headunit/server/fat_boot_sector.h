// The boot sector of a FAT image, read before the image is handed to fusefat: a file that is no
// FAT16 or FAT32 file system is refused with a reason instead of reaching a driver that may end
// on it with a fault.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace headunit {

inline constexpr size_t kBootSectorBytes = 512;

// 16 or 32 for a FAT16 or FAT32 boot sector; 0 with a reason (a FAT12 one included: no USB stick
// is formatted so, and the head unit reads only the other two).
int FatBitsOf(std::span<const uint8_t, kBootSectorBytes> sector, std::string& problem);

// The same for an image file: its first sector, and a size that holds the sectors the boot
// sector counts.
int FatBitsOfImage(const std::string& path, std::string& problem);

} // namespace headunit
