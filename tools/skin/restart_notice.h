#pragma once

#include "skin_bitmap.h"

namespace skin {

// Corvina 183: the notice shown while the system restarts after a failed USB read.
SkinBitmap draw_restart_notice();

}  // namespace skin
