#pragma once

#include "indexed_image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skin::test {

enum class Shape { opaque, keyed };

// What the programs expect of each bitmap, written down independently of the generator.
struct ExpectedBitmap {
    std::string library;
    int id;
    int width;
    int height;
    Shape shape;
};

const std::vector<ExpectedBitmap>& expected_bitmaps();

std::string generated_path(const std::string& library, int id, const char* extension = ".bmp");
std::vector<std::uint8_t> generated_bytes(const std::string& library, int id,
                                          const char* extension = ".bmp");
// Empty when the file is missing or unreadable; the caller's test then fails on its size.
IndexedImage generated_bitmap(const std::string& library, int id);

} // namespace skin::test
