#pragma once

#include "indexed_image.h"

#include <cstdint>
#include <span>
#include <string>

namespace skin {

struct BmpDecodeResult {
    IndexedImage image;
    std::string error;  // empty when the file was read

    bool ok() const { return error.empty(); }
};

// Reads an uncompressed 8-bit palette bitmap, checking every size and offset against the file.
BmpDecodeResult decode_bmp(std::span<const std::uint8_t> file);

}  // namespace skin
