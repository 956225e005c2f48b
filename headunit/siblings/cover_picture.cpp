/*
 * Turns the cover file into a surface. LoadCoverPicture tries the JPEG file and falls back to the
 * PNG, and LoadPicture reads the whole file within kCoverMaxBytes. DecodePicture then picks
 * libjpeg or libpng by the leading signature. Both decoders refuse pictures outside kCoverMaxSide
 * before allocating pixels and produce packed 8-bit RGB rows, which FromRgb copies into a surface.
 * ScaleToFit resizes the result by nearest pixel for display.
 */
#include "headunit/siblings/cover_picture.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "shared/headunit_interface.h"

namespace siblings {

namespace {

constexpr uint8_t kJpegSignature[] = {0xFF, 0xD8, 0xFF};
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Input shorter than the signature never matches, so empty or truncated bytes end as no picture.
bool StartsWith(std::span<const uint8_t> bytes, std::span<const uint8_t> signature) {
    return bytes.size() >= signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin());
}

bool SizeAllowed(long width, long height) {
    return width > 0 && height > 0 && width <= kCoverMaxSide && height <= kCoverMaxSide;
}

// The manager is the first member, so the pointer libjpeg keeps in info->err also addresses the
// whole struct, and JpegFail can reach the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// libjpeg reports errors by a jump: nothing with a destructor is made between setjmp and the end,
// the caller owns the pixel buffer.
bool DecodeJpegRgb(std::span<const uint8_t> bytes, std::vector<uint8_t>& rgb, int& width,
                   int& height) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = &JpegFail;
    error.manager.emit_message = &JpegQuiet;
    // Any libjpeg error after this point lands here through JpegFail, and the decompressor is
    // destroyed before returning false.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Asks for RGB output; the component count is still checked after the start, since the buffer
    // layout holds exactly three bytes per pixel.
    info.out_color_space = JCS_RGB;
    // Checked on the header, before jpeg_start_decompress, so an oversized picture is refused
    // before decoding begins.
    if (!SizeAllowed(long(info.image_width), long(info.image_height))) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    width = int(info.output_width);
    height = int(info.output_height);
    if (info.output_components != 3 || !SizeAllowed(width, height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    rgb.resize(size_t(width) * size_t(height) * 3);
    while (info.output_scanline < info.output_height) {
        // Each scanline goes straight to its place in the packed buffer, width * 3 bytes per row.
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * size_t(width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// A surface of the decoders' output: rows of 8-bit red, green and blue, without padding.
platform::Surface FromRgb(const std::vector<uint8_t>& rgb, int width, int height) {
    platform::Surface picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            picture.At(x, y) = platform::MakePixel(p[0], p[1], p[2]);
        }
    }
    return picture;
}

std::optional<platform::Surface> DecodeJpeg(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> rgb;
    int width = 0;
    int height = 0;
    if (!DecodeJpegRgb(bytes, rgb, width, height)) {
        return std::nullopt;
    }
    return FromRgb(rgb, width, height);
}

std::optional<platform::Surface> DecodePng(std::span<const uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    if (!SizeAllowed(long(image.width), long(image.height))) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGB;
    // The row stride of 0 below asks for packed rows, so the buffer is exactly width * height * 3
    // bytes, the layout FromRgb expects.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    const int width = int(image.width);
    const int height = int(image.height);
    return FromRgb(rgb, width, height);
}

} // namespace

std::optional<platform::Surface> DecodePicture(std::span<const uint8_t> bytes) {
    if (StartsWith(bytes, kJpegSignature)) {
        return DecodeJpeg(bytes);
    }
    if (StartsWith(bytes, kPngSignature)) {
        return DecodePng(bytes);
    }
    return std::nullopt;
}

std::optional<platform::Surface> LoadPicture(LPCWSTR devicePath) {
    HANDLE file = CreateFileW(devicePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    // Refuses files of 4 GiB or more (high part set), empty files, and files over kCoverMaxBytes.
    if (high != 0 || size == 0 || size > kCoverMaxBytes) {
        CloseHandle(file);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(size);
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes.data(), size, &read, nullptr);
    CloseHandle(file);
    if (!ok) {
        return std::nullopt;
    }
    bytes.resize(read);
    return DecodePicture(bytes);
}

std::optional<platform::Surface> LoadCoverPicture() {
    // The PNG is tried only when the JPEG file is missing, too large or fails to decode.
    if (auto jpeg = LoadPicture(FILE_COVER_JPEG)) {
        return jpeg;
    }
    return LoadPicture(FILE_COVER_PNG);
}

platform::Surface ScaleToFit(const platform::Surface& picture, int width, int height) {
    if (picture.Empty() || width <= 0 || height <= 0) {
        return {};
    }
    // The larger side fills the box; the other keeps the proportion, at least one pixel.
    int w = width;
    // For 200x100 into 76x76: h = 100 * 76 / 200 = 38, which fits, giving 76x38. For 100x300, h
    // would be 228, so h = 76 and w = 100 * 76 / 300 = 25. The 64-bit products keep large sides
    // from overflowing.
    int h = int(int64_t(picture.Height()) * width / picture.Width());
    if (h > height) {
        h = height;
        w = int(int64_t(picture.Width()) * height / picture.Height());
    }
    // A 4096x1 picture gives h = 0 here, which is raised to one row.
    w = std::max(w, 1);
    h = std::max(h, 1);
    platform::Surface scaled(w, h);
    for (int y = 0; y < h; ++y) {
        // Source rows and columns round down, so they stay below the source height and width.
        const int sy = int(int64_t(y) * picture.Height() / h);
        for (int x = 0; x < w; ++x) {
            scaled.At(x, y) = picture.At(int(int64_t(x) * picture.Width() / w), sy);
        }
    }
    return scaled;
}

} // namespace siblings
