#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace skin {

// Little-endian fields of the Windows file formats.

inline void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put_u16(out, v & 0xFFFFu);
    put_u16(out, v >> 16);
}

// Callers check that at + 2 (or 4) bytes are inside the span.
inline std::uint32_t get_u16(std::span<const std::uint8_t> in, std::size_t at)
{
    return std::uint32_t{in[at]} | (std::uint32_t{in[at + 1]} << 8);
}

inline std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t at)
{
    return get_u16(in, at) | (get_u16(in, at + 2) << 16);
}

}  // namespace skin
