// A window shape written as a readable band table, compiled into the RGNDATA bytes that
// ExtCreateRegion takes.
//
//   # comment
//   bounds 0 0 800 480            the bounding box the bands must fill exactly
//   0 81: 0-800                   a band: top bottom: its spans left-right, left to right
//   81 84: 0-442 726-800
//
// Bands run top to bottom without overlap; spans of a band run left to right without touching.
// The output: a 32-byte header (dwSize 32, iType 1, nCount, nRgnSize, rcBound) and the rectangles
// (left, top, right, bottom), all little-endian 32-bit, sorted by top then left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

// False with a message naming the line when the table is malformed.
bool CompileRegionTable(const std::string& text, std::vector<uint8_t>& rgnData, std::string& error);

} // namespace rescomp
