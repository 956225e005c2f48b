/*
 * Reads and writes the resource container. It has a header with magic, version (offset 4), entry
 * count (8) and total size (12), then a table of fixed-size entries, then strings and data. Each
 * entry holds a type ref, a name ref, a data offset and a size. A ref with the top bit set is the
 * offset of a length-prefixed UTF-16 string; otherwise it is a number from 1 to 0xFFFF.
 * ParseContainer returns entries whose data spans point into the given bytes, so those bytes must
 * outlive the entries. WriteContainer writes the table, then the strings, then aligned data, and
 * patches the offsets as it goes.
 */
#include <cstring>

#include "platform/byte_order.h"
#include "platform/resources.h"
#include "platform/unicode.h"

namespace platform::resources {

namespace {

constexpr uint32_t kStringRef = 0x80000000u;

// A ref of an entry: a numeric id, or a string stored in the container.
std::optional<ResourceId> ReadRef(std::span<const uint8_t> bytes, uint32_t ref) {
    // A numeric ref of 0, or one above 16 bits, names nothing.
    if ((ref & kStringRef) == 0) {
        if (ref == 0 || ref > 0xFFFF) {
            return std::nullopt;
        }
        return ResourceId::Number(uint16_t(ref));
    }
    const size_t at = ref & ~kStringRef;
    // Written as at > size - 2 rather than at + 2 > size so the sum cannot overflow; a string may
    // not sit inside the header.
    if (at < kContainerHeaderSize || bytes.size() < 2 || at > bytes.size() - 2) {
        return std::nullopt;
    }
    const size_t length = ReadU16(bytes, at);
    // A string of length units needs 2 * length bytes after its prefix. Example: size 40 and at 30
    // leave (40 - 30 - 2) / 2 = 4 units of room.
    if (length == 0 || length > kLongestResourceString || (bytes.size() - at - 2) / 2 < length) {
        return std::nullopt;
    }
    std::u16string text(length, u'\0');
    for (size_t i = 0; i < length; ++i) {
        text[i] = char16_t(ReadU16(bytes, at + 2 + 2 * i));
    }
    return ResourceId::Text(text);
}

} // namespace

bool ResourceId::Matches(const ResourceId& other) const {
    if (isNumber != other.isNumber) {
        return false;
    }
    return isNumber ? number == other.number : EqualsFolded(text, other.text);
}

std::optional<std::vector<ResourceEntry>> ParseContainer(std::span<const uint8_t> bytes) {
    if (bytes.size() < kContainerHeaderSize ||
        std::memcmp(bytes.data(), kContainerMagic, sizeof kContainerMagic) != 0 ||
        ReadU32(bytes, 4) != kContainerVersion || ReadU32(bytes, 12) != bytes.size()) {
        return std::nullopt;
    }
    const size_t count = ReadU32(bytes, 8);
    // Rejects a count whose table would run past the end, before any entry is read.
    if (count > (bytes.size() - kContainerHeaderSize) / kContainerEntrySize) {
        return std::nullopt;
    }
    std::vector<ResourceEntry> entries;
    entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kContainerHeaderSize + i * kContainerEntrySize;
        auto type = ReadRef(bytes, ReadU32(bytes, at));
        auto name = ReadRef(bytes, ReadU32(bytes, at + 4));
        const size_t offset = ReadU32(bytes, at + 8);
        const size_t size = ReadU32(bytes, at + 12);
        // The test size > bytes.size() - offset avoids overflow in offset + size. An offset equal
        // to the total size with a size of 0 is an empty block.
        if (!type || !name || offset > bytes.size() || size > bytes.size() - offset) {
            return std::nullopt;
        }
        entries.push_back({std::move(*type), std::move(*name), bytes.subspan(offset, size)});
    }
    return entries;
}

std::vector<uint8_t> WriteContainer(std::span<const ResourceEntry> entries) {
    // The header and table are zeroed first, so the strings that refOf appends land past the
    // table.
    std::vector<uint8_t> out(kContainerHeaderSize + entries.size() * kContainerEntrySize, 0);
    std::memcpy(out.data(), kContainerMagic, sizeof kContainerMagic);
    SetU32(out, 4, kContainerVersion);
    SetU32(out, 8, uint32_t(entries.size()));

    auto refOf = [&out](const ResourceId& id) -> uint32_t {
        if (id.isNumber) {
            return id.number;
        }
        // Each string is appended when it is met, so a name used twice is stored twice. Text is
        // cut to kLongestResourceString units, the parser's limit.
        const uint32_t at = uint32_t(out.size());
        const size_t length = std::min(id.text.size(), kLongestResourceString);
        PutU16(out, uint16_t(length));
        for (size_t i = 0; i < length; ++i) {
            PutU16(out, uint16_t(id.text[i]));
        }
        return kStringRef | at;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = kContainerHeaderSize + i * kContainerEntrySize;
        // refOf may grow out: take each reference before a view of out is made for it.
        const uint32_t typeRef = refOf(entries[i].type);
        const uint32_t nameRef = refOf(entries[i].name);
        SetU32(out, at, typeRef);
        SetU32(out, at + 4, nameRef);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // Data starts on 4-byte boundaries, as a reader of a packed structure may expect.
        while (out.size() % 4 != 0) {
            out.push_back(0);
        }
        const size_t at = kContainerHeaderSize + i * kContainerEntrySize;
        SetU32(out, at + 8, uint32_t(out.size()));
        SetU32(out, at + 12, uint32_t(entries[i].data.size()));
        out.insert(out.end(), entries[i].data.begin(), entries[i].data.end());
    }
    // The total size is patched last, after all the data; the parser rejects a container whose
    // size field differs from its real length.
    SetU32(out, 12, uint32_t(out.size()));
    return out;
}

} // namespace platform::resources
