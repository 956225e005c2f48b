/*
 * Encodes and decodes display protocol frames. A frame is a fixed header followed by a body of
 * fields. The header holds the body length at offset 0, the type at 4, a reserved u16 at 6 and the
 * request id at 8. FrameWriter appends fields in call order, and Finish fills in the length.
 * FrameReader must read the same fields in the same order. Once any read runs past the body or
 * breaks a bound, ok_ turns false and every later read yields zero or empty values, so a decoder
 * can check once at the end.
 */
#include "platform/display_protocol.h"

#include "platform/byte_order.h"

#include <cstring>

namespace platform::display {

namespace {

// Both bounds are inclusive: exactly kMaxCoordinate or its negative still passes.
bool CoordinateFits(int64_t value) {
    return value >= -kMaxCoordinate && value <= kMaxCoordinate;
}

} // namespace

// A type is known when any of the five frame tables lists it; ParseHeader rejects every other
// type.
bool IsKnownFrameType(uint16_t type) {
    const auto known = FrameType(type);
    return ConnectionFrames::Contains(known) || ProgramRequests::Contains(known) ||
           ControlRequests::Contains(known) || ProgramEvents::Contains(known) ||
           ChannelFrames::Contains(known);
}

// The header starts zeroed, so the reserved u16 at offset 6 stays zero as ParseHeader demands, and
// Finish fills the length later.
FrameWriter::FrameWriter(FrameType type, uint32_t request) : bytes_(kHeaderBytes, 0) {
    SetU16(bytes_, 4, uint16_t(type));
    SetU32(bytes_, 8, request);
}

void FrameWriter::Append(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

FrameWriter& FrameWriter::U8(uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

FrameWriter& FrameWriter::U16(uint16_t value) {
    PutU16(bytes_, value);
    return *this;
}

FrameWriter& FrameWriter::U32(uint32_t value) {
    PutU32(bytes_, value);
    return *this;
}

FrameWriter& FrameWriter::U64(uint64_t value) {
    PutU64(bytes_, value);
    return *this;
}

FrameWriter& FrameWriter::I32(int32_t value) {
    return U32(uint32_t(value));
}
FrameWriter& FrameWriter::I64(int64_t value) {
    return U64(uint64_t(value));
}

FrameWriter& FrameWriter::Bytes(std::span<const uint8_t> bytes, size_t) {
    U32(uint32_t(bytes.size()));
    Append(bytes.data(), bytes.size());
    return *this;
}

// The count is in units, not bytes: three units take 4 + 6 = 10 bytes.
FrameWriter& FrameWriter::Text(std::u16string_view text, size_t) {
    U32(uint32_t(text.size()));
    for (char16_t unit : text) {
        U16(uint16_t(unit));
    }
    return *this;
}

// An absent text is still written, as a false flag and an empty text, so the reader always finds a
// flag followed by a count.
FrameWriter& FrameWriter::OptionalText(const std::optional<std::u16string>& text) {
    return Bool(text.has_value()).Text(text.value_or(std::u16string()));
}

FrameWriter& FrameWriter::Utf8(std::string_view text, size_t) {
    U32(uint32_t(text.size()));
    Append(text.data(), text.size());
    return *this;
}

FrameWriter& FrameWriter::Utf8List(const std::vector<std::string>& texts, size_t) {
    U32(uint32_t(texts.size()));
    for (const std::string& text : texts) {
        Utf8(text);
    }
    return *this;
}

FrameWriter& FrameWriter::RectField(const Rect& rect) {
    return I32(rect.left).I32(rect.top).I32(rect.right).I32(rect.bottom);
}

// Each rectangle takes 16 bytes, the unit size that FrameReader::RegionField checks the count
// against.
FrameWriter& FrameWriter::RegionField(const Region& region) {
    U32(uint32_t(region.Rects().size()));
    for (const Rect& r : region.Rects()) {
        RectField(r);
    }
    return *this;
}

FrameWriter& FrameWriter::OptionalRegion(const std::optional<Region>& region) {
    U8(region ? 1 : 0);
    if (region) {
        RegionField(*region);
    }
    return *this;
}

// The length counts only the body: a frame with one U32 and one U16 field gets length 6. The
// vector is returned by copy, so the writer keeps its bytes.
std::vector<uint8_t> FrameWriter::Finish() {
    SetU32(bytes_, 0, uint32_t(bytes_.size() - kHeaderBytes));
    return bytes_;
}

// Rewrites the request id of a finished packet; a packet shorter than a header is left unchanged.
void SetRequest(std::vector<uint8_t>& packet, uint32_t request) {
    if (packet.size() >= kHeaderBytes) {
        SetU32(packet, 8, request);
    }
}

// On failure the output is zeroed, so a caller that ignores the result still reads a defined
// value.
bool FrameReader::Take(void* out, size_t size) {
    if (!ok_ || body_.size() - position_ < size) {
        ok_ = false;
        std::memset(out, 0, size);
        return false;
    }
    std::memcpy(out, body_.data() + position_, size);
    position_ += size;
    return true;
}

// A u32 count of units of unitBytes each; checked against the bound and against what is left
// before anything is allocated. 0 when the reader fails.
uint32_t FrameReader::Count(size_t unitBytes, size_t bound) {
    uint32_t count = 0;
    U32(count);
    // Example: a Text of 3 units needs 6 bytes left; with only 5 left the reader fails here, and
    // the caller allocates nothing.
    if (!ok_ || count > bound || size_t(count) * unitBytes > body_.size() - position_) {
        ok_ = false;
        return 0;
    }
    return count;
}

FrameReader& FrameReader::U8(uint8_t& out) {
    Take(&out, 1);
    return *this;
}

FrameReader& FrameReader::Bool(bool& out) {
    uint8_t value = 0;
    U8(value);
    out = value != 0;
    return *this;
}

FrameReader& FrameReader::U16(uint16_t& out) {
    uint8_t b[2];
    Take(b, 2);
    out = ReadU16(b, 0);
    return *this;
}

FrameReader& FrameReader::U32(uint32_t& out) {
    uint8_t b[4];
    Take(b, 4);
    out = ReadU32(b, 0);
    return *this;
}

FrameReader& FrameReader::U64(uint64_t& out) {
    uint8_t b[8];
    Take(b, 8);
    out = ReadU64(b, 0);
    return *this;
}

FrameReader& FrameReader::I32(int32_t& out) {
    uint32_t value = 0;
    U32(value);
    out = int32_t(value);
    return *this;
}

FrameReader& FrameReader::I64(int64_t& out) {
    uint64_t value = 0;
    U64(value);
    out = int64_t(value);
    return *this;
}

FrameReader& FrameReader::Bytes(std::vector<uint8_t>& out, size_t maxBytes) {
    const uint32_t count = Count(1, maxBytes);
    // After a failed Count the count is 0, so this takes an empty span and position_ does not
    // move.
    const auto text = body_.subspan(position_, count);
    out.assign(text.begin(), text.end());
    position_ += count;
    return *this;
}

FrameReader& FrameReader::Text(std::u16string& out, size_t maxUnits) {
    const uint32_t count = Count(2, maxUnits);
    // Count has already checked that count * 2 bytes remain, so each U16 read below fits.
    out.assign(count, u'\0');
    for (auto& unit : out) {
        uint16_t value = 0;
        U16(value);
        unit = char16_t(value);
    }
    return *this;
}

FrameReader& FrameReader::OptionalText(std::optional<std::u16string>& out) {
    bool present = false;
    std::u16string text;
    Bool(present).Text(text);
    out = present ? std::optional(std::move(text)) : std::nullopt;
    return *this;
}

FrameReader& FrameReader::Utf8(std::string& out, size_t maxBytes) {
    const uint32_t count = Count(1, maxBytes);
    const auto text = body_.subspan(position_, count);
    out.assign(text.begin(), text.end());
    position_ += count;
    return *this;
}

FrameReader& FrameReader::Utf8List(std::vector<std::string>& out, size_t maxBytes) {
    uint32_t count = 0;
    U32(count);
    out.clear();
    // Each text takes at least its count's four bytes, so a count beyond the body fails there.
    for (uint32_t i = 0; i < count && ok_; ++i) {
        std::string text;
        Utf8(text, maxBytes);
        out.push_back(std::move(text));
    }
    return *this;
}

FrameReader& FrameReader::RectField(Rect& out) {
    Rect r;
    I32(r.left).I32(r.top).I32(r.right).I32(r.bottom);
    // A rectangle must lie within the coordinate bounds and must not be inverted: {10, 20, 5, 30}
    // fails because right 5 is less than left 10.
    if (!CoordinateFits(r.left) || !CoordinateFits(r.top) || !CoordinateFits(r.right) ||
        !CoordinateFits(r.bottom) || r.right < r.left || r.bottom < r.top) {
        ok_ = false;
        r = {};
    }
    out = r;
    return *this;
}

FrameReader& FrameReader::RegionField(Region& out) {
    // A count above kMaxRegionRects fails before the vector is sized, leaving it empty.
    const uint32_t count = Count(16, kMaxRegionRects);
    std::vector<Rect> rects(count);
    for (Rect& r : rects) {
        RectField(r);
    }
    // One bad rectangle discards the whole region; the valid ones are not kept.
    out = ok_ ? Region::FromRects(rects) : Region();
    return *this;
}

FrameReader& FrameReader::OptionalRegion(std::optional<Region>& out) {
    bool present = false;
    Bool(present);
    // out is cleared first, so an absent or failed region leaves it empty.
    out.reset();
    if (present) {
        Region region;
        RegionField(region);
        if (ok_) {
            out = std::move(region);
        }
    }
    return *this;
}

std::optional<FrameHeader> ParseHeader(std::span<const uint8_t> packet) {
    // The size checks come first, so the fixed offsets below are only read inside a full header.
    if (packet.size() < kHeaderBytes || packet.size() > kMaxFrameBytes) {
        return std::nullopt;
    }
    FrameHeader header;
    header.length = ReadU32(packet, 0);
    const uint16_t type = ReadU16(packet, 4);
    const uint16_t reserved = ReadU16(packet, 6);
    header.request = ReadU32(packet, 8);
    // The stated length must match the packet exactly, so a packet with extra or missing bytes is
    // rejected.
    if (header.length != packet.size() - kHeaderBytes || reserved != 0 || !IsKnownFrameType(type)) {
        return std::nullopt;
    }
    header.type = FrameType(type);
    return header;
}

} // namespace platform::display
