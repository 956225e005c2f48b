#pragma once

#include "skin_bitmap.h"

namespace skin {

// Corvina 159: the background of the whole file list child window.
SkinBitmap draw_file_list_background();

}  // namespace skin
