#pragma once

#include "icon_image.h"

#include <vector>

namespace skin {

// Corvina 101: the program's icon at 16 x 16 and 32 x 32.
std::vector<IconImage> draw_program_icon();

}  // namespace skin
