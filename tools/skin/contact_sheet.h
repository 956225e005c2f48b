#pragma once

#include <string>

namespace skin {

// Reads the skin back from OUTDIR and renders every picture with its number, grouped by
// library, on a checkerboard, followed by the assembled screens, the browsing one through
// Corvina's window shape read from region_path (resource 177's RGNDATA bytes). Returns an error,
// empty on success.
std::string render_contact_sheet(const std::string& png_path, const std::string& output_dir,
                                 const std::string& region_path);

}  // namespace skin
