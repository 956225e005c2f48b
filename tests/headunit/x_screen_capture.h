// What an X server shows: the root window's pixels, read through Xlib (kept out of the tests'
// headers, whose names Xlib's macros would clash with).
#pragma once

#include <optional>
#include <string>

#include "platform/surface.h"

namespace headunit_testing {

// The top-left width x height pixels of the display's root window as 0x00RRGGBB; nothing when
// the display cannot be opened or read.
std::optional<platform::Surface> CaptureXScreen(const std::string& display, int width, int height);

} // namespace headunit_testing
