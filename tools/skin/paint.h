/*
 * Declares the colour and path helpers the skin painters use, together with the gradient stop
 * type.
 */
#pragma once

#include "rgb.h"

#include <cairo.h>

#include <initializer_list>

namespace skin {

// offset is the stop's position along the gradient, from 0 to 1. Alpha defaults to opaque, so
// {0.0, colour} gives a solid stop.
struct GradientStop {
    double offset = 0.0;
    Rgb colour;
    double alpha = 1.0;
};

Rgb mix(Rgb from, Rgb to, double amount);
Rgb lighter(Rgb colour, double amount);
Rgb darker(Rgb colour, double amount);

void set_colour(cairo_t* cr, Rgb colour, double alpha = 1.0);
void set_linear_gradient(cairo_t* cr, double x0, double y0, double x1, double y1,
                         std::initializer_list<GradientStop> stops);
void set_radial_gradient(cairo_t* cr, double cx, double cy, double radius, std::initializer_list<GradientStop> stops);

void rounded_rectangle(cairo_t* cr, double x, double y, double width, double height, double radius);

}  // namespace skin
