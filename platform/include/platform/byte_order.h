// Little-endian reading and writing, as the resource formats, region data and the display
// protocol store their numbers. A read takes its bytes at an offset the caller has checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

inline uint64_t ReadLittleEndian(std::span<const uint8_t> bytes, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value |= uint64_t(bytes[at + i]) << (8 * i);
    }
    return value;
}
inline uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
    return uint16_t(ReadLittleEndian(bytes, at, 2));
}
inline uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(ReadLittleEndian(bytes, at, 4));
}
inline int32_t ReadI32(std::span<const uint8_t> bytes, size_t at) {
    return int32_t(ReadU32(bytes, at));
}
inline uint64_t ReadU64(std::span<const uint8_t> bytes, size_t at) {
    return ReadLittleEndian(bytes, at, 8);
}

// Writes over bytes that are there already.
inline void SetLittleEndian(std::span<uint8_t> out, size_t at, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        out[at + i] = uint8_t(value >> (8 * i));
    }
}
inline void SetU16(std::span<uint8_t> out, size_t at, uint16_t value) {
    SetLittleEndian(out, at, value, 2);
}
inline void SetU32(std::span<uint8_t> out, size_t at, uint32_t value) {
    SetLittleEndian(out, at, value, 4);
}

// Appends.
inline void PutLittleEndian(std::vector<uint8_t>& out, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}
inline void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    PutLittleEndian(out, value, 2);
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutLittleEndian(out, value, 4);
}
inline void PutU64(std::vector<uint8_t>& out, uint64_t value) {
    PutLittleEndian(out, value, 8);
}

} // namespace platform
