#pragma once

#include <cairo.h>

namespace skin {

// The program's emblem: a blue rounded square with an orange ring around a white play mark.
// Shared by the icon and the top bar so that both read as one product.
void paint_program_emblem(cairo_t* cr, double x, double y, double side);

}  // namespace skin
