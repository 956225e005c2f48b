#pragma once

#include "canvas.h"
#include "icon_image.h"
#include "indexed_image.h"

namespace skin {

// An opaque cairo surface of a palette picture; with colour_keyed, magenta pixels become
// transparent as TransparentImage would skip them.
SurfacePtr surface_of(const IndexedImage& image, bool colour_keyed = false);
SurfacePtr surface_of(const IconImage& image);

}  // namespace skin
