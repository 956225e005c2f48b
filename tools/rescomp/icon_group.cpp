/*
 * Splits an .ico file into the parts of an icon group resource. Each image's bytes become their
 * own vector. The group directory repeats the file's 6-byte header and, for each image, its first
 * 12 entry bytes followed by a 16-bit resource number: firstId, then firstId+1, and so on. Once
 * the header checks pass, group is cleared; if a later image check fails, it may be left partly
 * filled.
 */
#include "icon_group.h"

#include "platform/byte_order.h"

namespace rescomp {

namespace {

using platform::PutU16;
using platform::ReadU16;
using platform::ReadU32;

constexpr size_t kDirectorySize = 6;
constexpr size_t kFileEntrySize = 16;

} // namespace

bool SplitIconFile(std::span<const uint8_t> ico, uint16_t firstId, IconGroup& group,
                   std::string& error) {
    // The header is reserved 0, type 1 (icon), and then the image count at byte 4.
    if (ico.size() < kDirectorySize || ReadU16(ico, 0) != 0 || ReadU16(ico, 2) != 1) {
        error = "not an icon file";
        return false;
    }
    const size_t count = ReadU16(ico, 4);
    // The entries must fit after the header: a 100-byte file holds at most (100 - 6) / 16 = 5 of
    // them. The numbers must stay 16-bit: firstId 65535 with two images needs 65536 and is
    // refused.
    if (count == 0 || count > (ico.size() - kDirectorySize) / kFileEntrySize ||
        size_t(firstId) + count - 1 > 0xFFFF) {
        error = "bad number of images in the icon file";
        return false;
    }
    group = {};
    PutU16(group.directory, 0);
    PutU16(group.directory, 1);
    PutU16(group.directory, uint16_t(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kDirectorySize + i * kFileEntrySize;
        const size_t size = ReadU32(ico, at + 8);
        const size_t offset = ReadU32(ico, at + 12);
        // offset is checked against the size first, so ico.size() - offset cannot wrap.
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
        PutU16(group.directory, uint16_t(firstId + i));
    }
    return true;
}

} // namespace rescomp
