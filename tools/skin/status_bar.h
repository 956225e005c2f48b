#pragma once

#include "skin_bitmap.h"

namespace skin {

// Halvane 502: the top bar, laid out in screen coordinates.
SkinBitmap draw_status_bar();

}  // namespace skin
