#pragma once

#include "skin_bitmap.h"

#include <vector>

namespace skin {

// Halvane 503-518: the four media buttons in their four states each.
std::vector<SkinBitmap> draw_media_buttons();

}  // namespace skin
