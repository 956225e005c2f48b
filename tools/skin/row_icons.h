#pragma once

#include "skin_bitmap.h"

#include <vector>

namespace skin {

// Corvina 160-175 and 178-181: the row icons, each on the plain colour of its row state.
std::vector<SkinBitmap> draw_row_icons();

}  // namespace skin
