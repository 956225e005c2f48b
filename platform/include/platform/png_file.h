// A surface as a PNG file, for a person to look at: the headunit command's screenshots and the
// tests' pictures. In the library platform_png, so that only what writes pictures links libpng.
#pragma once

#include <string>

#include "platform/surface.h"

namespace platform::ui {

// Writes a surface as an RGB PNG file at a host path; false when it cannot.
bool WritePng(const Surface& surface, const std::string& hostPath);

} // namespace platform::ui
