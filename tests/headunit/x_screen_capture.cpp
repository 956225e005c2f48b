/*
 * Reads the top-left rectangle of an X display's root window into a Surface through Xlib, opening
 * and closing a connection of its own on each call.
 */
#include "x_screen_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace headunit_testing {

std::optional<platform::Surface> CaptureXScreen(const std::string& display, int width, int height) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return std::nullopt;
    }
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    std::optional<platform::Surface> screen;
    if (image != nullptr) {
        screen.emplace(width, height);
        for (int y = 0; y < height; ++y) {
            for (int px = 0; px < width; ++px) {
                // The mask drops any bits above the low 24, so colours compare as 0x00RRGGBB.
                screen->At(px, y) = platform::Pixel(XGetPixel(image, px, y) & 0xFFFFFF);
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return screen;
}

} // namespace headunit_testing
