#pragma once

#include "icon_image.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace skin {

struct IcoImageEntry {
    IconImage image;
    std::vector<bool> transparent;  // the AND mask, row after row from the top
};

struct IcoDecodeResult {
    std::vector<IcoImageEntry> entries;
    std::string error;  // empty when the file was read

    bool ok() const { return error.empty(); }
};

// Reads an icon file of square 32-bit BGRA images with AND masks.
IcoDecodeResult decode_ico(std::span<const std::uint8_t> file);

}  // namespace skin
