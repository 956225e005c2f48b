// The resources a manifest names, read from their files and checked, as container entries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "manifest.h"

namespace rescomp {

// Reads every file of the manifest: bitmaps must decode, icon files become an icon group and its
// images. False with a message naming the line and file on any fault.
bool BuildContainer(const std::vector<ManifestItem>& items, std::vector<uint8_t>& container,
                    std::string& error);

bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes);

} // namespace rescomp
