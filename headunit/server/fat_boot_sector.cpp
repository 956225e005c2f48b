/*
 * Reads a 512-byte FAT boot sector to decide whether it is FAT16 or FAT32 and, for an image file,
 * whether the file holds all the sectors it claims. ReadLayout turns the little-endian BIOS
 * parameter block into a Layout and counts the data clusters. FatBitsOf picks the width from that
 * count, and FatBitsOfImage adds the size check. Each refusal returns 0 with a reason in problem.
 */
#include "headunit/server/fat_boot_sector.h"

#include <sys/stat.h>

#include <array>
#include <fstream>

namespace headunit {

namespace {

// Little-endian: bytes 0x00 0x02 at `at` read as 0x0200, so 512.
uint32_t U16(std::span<const uint8_t, kBootSectorBytes> s, size_t at) {
    return uint32_t(s[at]) | uint32_t(s[at + 1]) << 8;
}

uint32_t U32(std::span<const uint8_t, kBootSectorBytes> s, size_t at) {
    return U16(s, at) | U16(s, at + 2) << 16;
}

bool PowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// The counts a FAT boot sector gives, in sectors.
struct Layout {
    uint32_t bytesPerSector = 0;
    uint64_t totalSectors = 0;
    uint64_t clusters = 0;
    bool rootInFat = false; // FAT32: no fixed root folder, the FAT size in the 32-bit field
};

bool ReadLayout(std::span<const uint8_t, kBootSectorBytes> s, Layout& layout,
                std::string& problem) {
    if (s[510] != 0x55 || s[511] != 0xAA) {
        problem = "no boot sector signature";
        return false;
    }
    layout.bytesPerSector = U16(s, 0x0B);
    const uint32_t sectorsPerCluster = s[0x0D];
    const uint32_t reserved = U16(s, 0x0E);
    const uint32_t fats = s[0x10];
    const uint32_t rootEntries = U16(s, 0x11);
    // A zero 16-bit FAT size sends the read to the 32-bit field at 0x24, where FAT32 keeps it. The
    // total sector count at 0x13 falls back to 0x20 the same way.
    const uint32_t fatSectors = U16(s, 0x16) != 0 ? U16(s, 0x16) : U32(s, 0x24);
    layout.totalSectors = U16(s, 0x13) != 0 ? U16(s, 0x13) : U32(s, 0x20);
    layout.rootInFat = rootEntries == 0 && U16(s, 0x16) == 0;
    if (!PowerOfTwo(layout.bytesPerSector) || layout.bytesPerSector < 512 ||
        layout.bytesPerSector > 4096 || !PowerOfTwo(sectorsPerCluster) || reserved == 0 ||
        fats == 0 || fatSectors == 0) {
        problem = "its BIOS parameter block is not a FAT file system's";
        return false;
    }
    // Worked example: 512 root entries of 32 bytes in 512-byte sectors give 32 sectors. With 1
    // reserved sector and 2 FATs of 32 sectors, the overhead is 97. Then 65536 sectors at 4 per
    // cluster leave 16359 clusters.
    const uint64_t rootSectors =
        (uint64_t(rootEntries) * 32 + layout.bytesPerSector - 1) / layout.bytesPerSector;
    const uint64_t overhead = reserved + uint64_t(fats) * fatSectors + rootSectors;
    if (layout.totalSectors <= overhead) {
        problem = "its file system has no room for data";
        return false;
    }
    layout.clusters = (layout.totalSectors - overhead) / sectorsPerCluster;
    return true;
}

} // namespace

int FatBitsOf(std::span<const uint8_t, kBootSectorBytes> sector, std::string& problem) {
    Layout layout;
    if (!ReadLayout(sector, layout, problem)) {
        return 0;
    }
    // The cluster count alone decides the FAT's width, as every FAT driver decides it.
    if (layout.clusters < 4085) {
        problem = "a FAT12 file system (a floppy's); a USB disk is FAT16 or FAT32";
        return 0;
    }
    // 16359 clusters lies between 4085 and 65524, so it is FAT16, and 65525 or more is FAT32.
    const int bits = layout.clusters < 65525 ? 16 : 32;
    // A FAT32 count needs a zero root entry count and a zero 16-bit FAT size, and FAT16 must not
    // have both zero; a sector that disagrees with its count is refused.
    if ((bits == 32) != layout.rootInFat) {
        problem = "its BIOS parameter block does not match its cluster count";
        return 0;
    }
    return bits;
}

int FatBitsOfImage(const std::string& path, std::string& problem) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = "not a file";
        return 0;
    }
    std::array<uint8_t, kBootSectorBytes> sector{};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(sector.data()), sector.size())) {
        problem = "shorter than a boot sector";
        return 0;
    }
    const int bits = FatBitsOf(sector, problem);
    if (bits == 0) {
        return 0;
    }
    Layout layout;
    // FatBitsOf has already passed this sector, so this second read succeeds and only refills the
    // layout.
    ReadLayout(sector, layout, problem);
    // bytesPerSector is at most 4096 and totalSectors fits 32 bits, so the product cannot overflow
    // 64 bits.
    if (layout.totalSectors * layout.bytesPerSector > uint64_t(info.st_size)) {
        problem = "shorter than the file system its boot sector describes";
        return 0;
    }
    return bits;
}

} // namespace headunit
