#pragma once

#include "skin_bitmap.h"

#include <vector>

namespace skin {

// Corvina 151-157 (154 unused): the list's page up and page down buttons.
std::vector<SkinBitmap> draw_page_buttons();

}  // namespace skin
