// Little-endian reading and writing of the resource formats.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::resources {

// The caller must ensure that at + 1 lies inside bytes; the low byte comes first.
inline uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}
inline uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
    // Example: the bytes 0x78 0x56 0x34 0x12 starting at at give 0x12345678.
    return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}
inline int32_t ReadI32(std::span<const uint8_t> bytes, size_t at) {
    // The same four bytes as ReadU32, read as two's complement; 0xFFFFFFFF gives -1.
    return int32_t(ReadU32(bytes, at));
}

inline void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
// Appends four bytes, lowest first, so out grows by 4.
inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(uint8_t(value >> shift));
    }
}
// Overwrites four existing bytes in place and never grows out, so at + 3 must already be inside
// out.
inline void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
}

} // namespace platform::resources
