#pragma once

#include "button_state.h"
#include "rgb.h"
#include "skin_bitmap.h"

#include <vector>

namespace skin {

Rgb row_colour(ButtonState state);
Rgb row_text_colour(ButtonState state);

// Corvina 147-150: the row bars in the Normal, Disabled, Pressed and Selected states.
std::vector<SkinBitmap> draw_list_rows();

}  // namespace skin
