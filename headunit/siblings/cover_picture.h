// The cover picture Veltrix leaves for the audio player (\Temp\test.jpg or \Temp\test.png),
// decoded and scaled for the view.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <windows.h>

#include "platform/surface.h"

namespace siblings {

// Pictures larger than this, or files larger than kCoverMaxBytes, are not shown.
inline constexpr int kCoverMaxSide = 4096;
inline constexpr DWORD kCoverMaxBytes = 8u << 20;

// Decodes a JPEG or PNG picture (told apart by its signature); nothing when the bytes are neither
// or damaged.
std::optional<platform::Surface> DecodePicture(std::span<const uint8_t> bytes);

// Reads and decodes a picture file by its device path.
std::optional<platform::Surface> LoadPicture(LPCWSTR devicePath);

// The cover: \Temp\test.jpg, else \Temp\test.png.
std::optional<platform::Surface> LoadCoverPicture();

// The picture scaled (nearest pixel) to fit a box of the given size, keeping its proportions.
platform::Surface ScaleToFit(const platform::Surface& picture, int width, int height);

} // namespace siblings
