#pragma once

#include <cstdint>

namespace skin {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    static constexpr Rgb from_hex(std::uint32_t rgb)
    {
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb)};
    }
    constexpr std::uint32_t packed() const { return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b; }
    constexpr bool operator==(const Rgb&) const = default;
};

// The colour key of every colour-keyed picture: TransparentImage skips exactly this colour.
inline constexpr Rgb key_magenta{255, 0, 255};

}  // namespace skin
