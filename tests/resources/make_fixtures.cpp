// Writes the small files that the test manifests compile: two bitmaps, an icon file with two
// images, a text and an empty file.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_bytes.h"

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return bool(
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())));
}

// An icon file whose two images are plain byte strings: the resource compiler only moves them.
std::vector<uint8_t> TwoImageIcon() {
    using resources_test::Put16;
    using resources_test::Put32;
    const std::string images[] = {"IMAGE-ONE", "IMAGE-TWO-LONGER"};
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 2);
    uint32_t offset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        out.push_back(uint8_t(16 * (i + 1))); // width
        out.push_back(uint8_t(16 * (i + 1))); // height
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 8);
        Put32(out, uint32_t(images[i].size()));
        Put32(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fixtures <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const std::string greeting = "Hello, head unit";
    const bool ok =
        Write(dir + "/small8.bmp", resources_test::MakeBmp(resources_test::Small8())) &&
        Write(dir + "/small24.bmp", resources_test::MakeBmp(resources_test::Small24())) &&
        Write(dir + "/two_images.ico", TwoImageIcon()) &&
        Write(dir + "/greeting.txt", {greeting.begin(), greeting.end()}) &&
        Write(dir + "/empty.bin", {});
    return ok ? 0 : 1;
}
