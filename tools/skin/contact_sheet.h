#pragma once

#include <string>

namespace skin {

// Reads the skin back from OUTDIR and renders every picture with its number, grouped by
// library, on a checkerboard, followed by two assembled screens. Returns an error, empty on success.
std::string render_contact_sheet(const std::string& png_path, const std::string& output_dir);

}  // namespace skin
