#include "headunit/server/demo_disk.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace headunit {

namespace fs = std::filesystem;

namespace {

std::span<const uint8_t> Embedded(std::string_view name) {
    for (const EmbeddedFile& file : DemoMedia()) {
        if (name == file.name) {
            return file.bytes;
        }
    }
    return {};
}

std::vector<uint8_t> Placeholder(std::string_view name) {
    std::string text;
    while (text.size() < 2048) {
        text += "headunit demo media: ";
        text += name;
        text += '\n';
    }
    return {text.begin(), text.end()};
}

// A small 24-bit BMP: a diagonal gradient, so the photo viewer has a real picture to show.
std::vector<uint8_t> GradientBmp(int width, int height) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = uint32_t(rowBytes * height);
    std::vector<uint8_t> out(54 + pixelBytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out[at + i] = uint8_t(v >> (8 * i));
        }
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    put32(22, uint32_t(height));
    out[26] = 1;
    out[28] = 24;
    put32(34, pixelBytes);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &out[54 + size_t(y) * rowBytes + size_t(x) * 3];
            p[0] = uint8_t(255 * y / height);         // blue
            p[1] = uint8_t(128);                      // green
            p[2] = uint8_t(255 * x / width);          // red
        }
    }
    return out;
}

bool Write(const fs::path& path, std::span<const uint8_t> bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

bool MakeDemoDisk(const std::string& folder) {
    const fs::path root(folder);
    std::error_code error;
    if (!fs::create_directory(root, error) || error) {
        return false;
    }
    struct Item {
        const char* path;
        const char* embedded; // a built-in file, or null for a placeholder
    };
    const Item items[] = {
        {"Music/Road Trip/01 Open Road.mp3", nullptr},
        {"Music/Road Trip/02 Night Drive.mp3", nullptr},
        {"Music/Road Trip/03 Coastline.m4a", "mutagen_full.m4a"},
        {"Music/Road Trip/04 Tunnel.wma", nullptr},
        {"Music/Evening/Harbour Lights.m4a", "png_cover.m4a"},
        {"Music/Evening/Slow Rain.ogg", nullptr},
        {"Music/Evening/Last Call.flac", nullptr},
        {"Music/Singles/Overture.mp3", nullptr},
        {"Video/Clips/Sunrise.mp4", nullptr},
        {"Video/Clips/City Lights.avi", nullptr},
        {"Video/Trailers/Teaser.mkv", nullptr},
        {"Photos/Holiday/Beach.jpg", "cover.jpg"},
        {"Photos/Holiday/Harbour.png", "cover.png"},
    };
    for (const Item& item : items) {
        const fs::path path = root / item.path;
        bool written;
        if (item.embedded != nullptr) {
            written = Write(path, Embedded(item.embedded));
        } else {
            const auto bytes = Placeholder(path.filename().string());
            written = Write(path, bytes);
        }
        if (!written) {
            return false;
        }
    }
    const auto gradient = GradientBmp(64, 48);
    // An empty track: the players report that they cannot play it.
    return Write(root / "Photos/Holiday/Gradient.bmp", gradient) &&
           Write(root / "Music/Road Trip/05 Broken Track.mp3", {});
}

} // namespace headunit
