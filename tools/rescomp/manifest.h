// The manifest of a module's resources: one resource a line, "<TYPE> <NAME> <FILE>".
//
//   # a comment
//   BITMAP 147 skin/corvina/147.bmp     bitmaps by number (RT_BITMAP)
//   ICON   101 skin/corvina/101.ico     an icon file: an icon group and its images
//   RGN    177 window_shape.rgn         any other type: by name, or by number
//
// Names and types are numbers 1..65535 or words; a relative file is taken from the base folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/resources.h"

namespace rescomp {

struct ManifestItem {
    enum class Kind { Bitmap, Icon, Other };
    Kind kind = Kind::Other;
    platform::resources::ResourceId type; // for Other
    platform::resources::ResourceId name;
    std::filesystem::path file;
    int line = 0;
};

// False with a message naming the line when the manifest is malformed.
bool ParseManifest(const std::string& text, const std::filesystem::path& base,
                   std::vector<ManifestItem>& items, std::string& error);

} // namespace rescomp
