#pragma once

#include "skin_bitmap.h"

#include <vector>

namespace skin {

// Every bitmap of Corvina and of the Halvane skin library, drawn.
std::vector<SkinBitmap> draw_skin();

}  // namespace skin
