#pragma once

#include "rgb.h"
#include "rgb_image.h"

#include <string>
#include <vector>

namespace skin {

// One picture of the skin, drawn and flattened, waiting to be quantized into its BMP file.
struct SkinBitmap {
    std::string library;  // output folder: "corvina" or "halvane"
    int id = 0;
    RgbImage image;
    std::vector<Rgb> exact_colours;  // colours the quantizer must keep bit for bit
    bool keyed = false;              // drawn with TransparentImage: magenta outside the shape
};

}  // namespace skin
