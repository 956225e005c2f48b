// An icon file as the platform keeps icons: each image an RT_ICON resource, and an RT_GROUP_ICON
// directory that lists them by resource number.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rescomp {

struct IconGroup {
    std::vector<std::vector<uint8_t>> images; // RT_ICON data, numbered firstId, firstId + 1, ...
    std::vector<uint8_t> directory;           // RT_GROUP_ICON data
};

// False with a message when the bytes are not an icon file or are cut short.
bool SplitIconFile(std::span<const uint8_t> ico, uint16_t firstId, IconGroup& group,
                   std::string& error);

} // namespace rescomp
