// Writes a surface as a PNG file (libpng), so that a person can look at the screen.
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/png_file.h"

namespace platform::ui {

bool WritePng(const Surface& surface, const std::string& hostPath) {
    if (surface.Empty()) {
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(hostPath.c_str(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_byte> row(size_t(surface.Width()) * 3);
    // libpng reports errors by a long jump back here; nothing with a destructor lives in between.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(surface.Width()), png_uint_32(surface.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.Height(); ++y) {
        const auto pixels = surface.Row(y);
        for (size_t x = 0; x < pixels.size(); ++x) {
            row[x * 3] = RedOf(pixels[x]);
            row[x * 3 + 1] = GreenOf(pixels[x]);
            row[x * 3 + 2] = BlueOf(pixels[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace platform::ui
