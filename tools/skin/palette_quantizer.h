#pragma once

#include "indexed_image.h"
#include "rgb_image.h"

#include <optional>
#include <span>

namespace skin {

struct QuantizeOptions {
    // Colours that must survive unchanged wherever they occur (plain fields, frames, mattes).
    std::span<const Rgb> exact_colours;
    // The colour key: only pixels that are exactly this colour may map to it.
    std::optional<Rgb> key;
    // Light ordered dithering of the pixels that have no exact palette entry.
    bool dither = true;
};

// Median cut over the colour histogram, with a slot for each exact colour present in the picture.
IndexedImage quantize(const RgbImage& image, const QuantizeOptions& options);

}  // namespace skin
