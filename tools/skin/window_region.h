// Corvina's window shape as the program loads it (resource "RGN" 177): the RGNDATA bytes that
// rescomp compiles from corvina/resources/window_shape.region, read back as rectangles, so that the
// contact sheet shows the browsing screen through the same shape as the head unit.
#pragma once

#include <string>
#include <vector>

namespace skin {

struct RegionRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct WindowRegion {
    std::vector<RegionRect> rects;
};

// Reads an RGNDATA file (header of 32 bytes, then the rectangles). Returns an error, empty on
// success.
std::string read_window_region(const std::string& path, WindowRegion& region);

}  // namespace skin
