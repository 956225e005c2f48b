#pragma once

#include <string>

namespace skin {

// Draws the skin and writes OUTDIR/corvina/<id>.bmp, OUTDIR/halvane/<id>.bmp and OUTDIR/corvina/101.ico.
// Returns an error message, empty on success.
std::string write_skin(const std::string& output_dir);

}  // namespace skin
