#include "icon_group.h"

namespace rescomp {

namespace {

constexpr size_t kDirectorySize = 6;
constexpr size_t kFileEntrySize = 16;

uint16_t U16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
           (uint32_t(b[at + 3]) << 24);
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

} // namespace

bool SplitIconFile(std::span<const uint8_t> ico, uint16_t firstId, IconGroup& group,
                   std::string& error) {
    if (ico.size() < kDirectorySize || U16(ico, 0) != 0 || U16(ico, 2) != 1) {
        error = "not an icon file";
        return false;
    }
    const size_t count = U16(ico, 4);
    if (count == 0 || count > (ico.size() - kDirectorySize) / kFileEntrySize ||
        size_t(firstId) + count - 1 > 0xFFFF) {
        error = "bad number of images in the icon file";
        return false;
    }
    group = {};
    Put16(group.directory, 0);
    Put16(group.directory, 1);
    Put16(group.directory, uint16_t(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kDirectorySize + i * kFileEntrySize;
        const size_t size = U32(ico, at + 8);
        const size_t offset = U32(ico, at + 12);
        if (size == 0 || offset > ico.size() || size > ico.size() - offset) {
            error = "icon image " + std::to_string(i) + " lies outside the file";
            return false;
        }
        group.images.emplace_back(ico.begin() + ptrdiff_t(offset),
                                  ico.begin() + ptrdiff_t(offset + size));
        // The group entry repeats the file entry (width, height, colours, reserved, planes, bit
        // count, size) and names the image by resource number instead of file offset.
        group.directory.insert(group.directory.end(), ico.begin() + ptrdiff_t(at),
                               ico.begin() + ptrdiff_t(at + 12));
        Put16(group.directory, uint16_t(firstId + i));
    }
    return true;
}

} // namespace rescomp
