#include "platform/display_protocol.h"

#include <cstring>

namespace platform::display {

namespace {

void PutLe(uint8_t* out, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        out[i] = uint8_t(value >> (8 * i));
    }
}

uint64_t GetLe(const uint8_t* in, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value |= uint64_t(in[i]) << (8 * i);
    }
    return value;
}

bool CoordinateFits(int64_t value) { return value >= -kMaxCoordinate && value <= kMaxCoordinate; }

} // namespace

bool IsKnownFrameType(uint16_t type) {
    switch (FrameType(type)) {
    case FrameType::Hello:
    case FrameType::TopLevelCreated:
    case FrameType::TopLevelChanged:
    case FrameType::TopLevelDestroyed:
    case FrameType::Restack:
    case FrameType::SurfaceDamaged:
    case FrameType::FindWindow:
    case FrameType::QueryWindow:
    case FrameType::ShowWindow:
    case FrameType::Post:
    case FrameType::RegisterMessage:
    case FrameType::CapturePen:
    case FrameType::ReleasePen:
    case FrameType::OpenDevice:
    case FrameType::DeviceControl:
    case FrameType::OpenChannel:
    case FrameType::PostsTaken:
    case FrameType::Send:
    case FrameType::SendAnswer:
    case FrameType::ControlPen:
    case FrameType::ControlMcuReport:
    case FrameType::ControlMcuSet:
    case FrameType::ControlMcuLog:
    case FrameType::ControlUsbInsert:
    case FrameType::ControlUsbRemove:
    case FrameType::ControlScreenshot:
    case FrameType::ControlWindows:
    case FrameType::ControlPost:
    case FrameType::ControlPowerCycle:
    case FrameType::Reply:
    case FrameType::DeliverPost:
    case FrameType::DeliverSend:
    case FrameType::DeliverPen:
    case FrameType::DeliverShow:
    case FrameType::DeliverRestacked:
    case FrameType::DeliverChannel:
    case FrameType::Farewell:
        return true;
    }
    return false;
}

FrameWriter::FrameWriter(FrameType type, uint32_t request) : bytes_(kHeaderBytes, 0) {
    PutLe(&bytes_[4], uint16_t(type), 2);
    PutLe(&bytes_[8], request, 4);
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
    uint8_t b[2];
    PutLe(b, value, 2);
    Append(b, 2);
    return *this;
}

FrameWriter& FrameWriter::U32(uint32_t value) {
    uint8_t b[4];
    PutLe(b, value, 4);
    Append(b, 4);
    return *this;
}

FrameWriter& FrameWriter::U64(uint64_t value) {
    uint8_t b[8];
    PutLe(b, value, 8);
    Append(b, 8);
    return *this;
}

FrameWriter& FrameWriter::I32(int32_t value) { return U32(uint32_t(value)); }
FrameWriter& FrameWriter::I64(int64_t value) { return U64(uint64_t(value)); }

FrameWriter& FrameWriter::Bytes(std::span<const uint8_t> bytes) {
    U32(uint32_t(bytes.size()));
    Append(bytes.data(), bytes.size());
    return *this;
}

FrameWriter& FrameWriter::Text(std::u16string_view text) {
    U32(uint32_t(text.size()));
    for (char16_t unit : text) {
        U16(uint16_t(unit));
    }
    return *this;
}

FrameWriter& FrameWriter::Utf8(std::string_view text) {
    U32(uint32_t(text.size()));
    Append(text.data(), text.size());
    return *this;
}

FrameWriter& FrameWriter::RectField(const Rect& rect) {
    return I32(rect.left).I32(rect.top).I32(rect.right).I32(rect.bottom);
}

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

void FrameWriter::SetRequest(uint32_t request) { PutLe(&bytes_[8], request, 4); }

std::vector<uint8_t> FrameWriter::Finish() {
    PutLe(&bytes_[0], bytes_.size() - kHeaderBytes, 4);
    return bytes_;
}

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

uint8_t FrameReader::U8() {
    uint8_t b[1];
    Take(b, 1);
    return b[0];
}

uint16_t FrameReader::U16() {
    uint8_t b[2];
    Take(b, 2);
    return uint16_t(GetLe(b, 2));
}

uint32_t FrameReader::U32() {
    uint8_t b[4];
    Take(b, 4);
    return uint32_t(GetLe(b, 4));
}

uint64_t FrameReader::U64() {
    uint8_t b[8];
    Take(b, 8);
    return GetLe(b, 8);
}

int32_t FrameReader::I32() { return int32_t(U32()); }
int64_t FrameReader::I64() { return int64_t(U64()); }

std::vector<uint8_t> FrameReader::Bytes(size_t maxBytes) {
    const uint32_t count = U32();
    // The count is checked against what is left before anything is allocated.
    if (!ok_ || count > maxBytes || count > body_.size() - position_) {
        ok_ = false;
        return {};
    }
    std::vector<uint8_t> out(body_.begin() + position_, body_.begin() + position_ + count);
    position_ += count;
    return out;
}

std::u16string FrameReader::Text(size_t maxUnits) {
    const uint32_t count = U32();
    if (!ok_ || count > maxUnits || size_t(count) * 2 > body_.size() - position_) {
        ok_ = false;
        return {};
    }
    std::u16string out(count, u'\0');
    for (auto& unit : out) {
        unit = char16_t(U16());
    }
    return out;
}

std::string FrameReader::Utf8(size_t maxBytes) {
    const auto bytes = Bytes(maxBytes);
    return std::string(bytes.begin(), bytes.end());
}

Rect FrameReader::RectField() {
    Rect r;
    r.left = I32();
    r.top = I32();
    r.right = I32();
    r.bottom = I32();
    if (!CoordinateFits(r.left) || !CoordinateFits(r.top) || !CoordinateFits(r.right) ||
        !CoordinateFits(r.bottom) || r.right < r.left || r.bottom < r.top) {
        ok_ = false;
        return {};
    }
    return r;
}

Region FrameReader::RegionField() {
    const uint32_t count = U32();
    if (!ok_ || count > kMaxRegionRects || size_t(count) * 16 > body_.size() - position_) {
        ok_ = false;
        return {};
    }
    std::vector<Rect> rects;
    rects.reserve(count);
    for (uint32_t i = 0; i < count && ok_; ++i) {
        rects.push_back(RectField());
    }
    return ok_ ? Region::FromRects(rects) : Region();
}

std::optional<Region> FrameReader::OptionalRegion() {
    if (!Bool()) {
        return std::nullopt;
    }
    Region region = RegionField();
    if (!ok_) {
        return std::nullopt;
    }
    return region;
}

std::optional<FrameHeader> ParseHeader(std::span<const uint8_t> packet) {
    if (packet.size() < kHeaderBytes || packet.size() > kMaxFrameBytes) {
        return std::nullopt;
    }
    FrameHeader header;
    header.length = uint32_t(GetLe(&packet[0], 4));
    const auto type = uint16_t(GetLe(&packet[4], 2));
    const auto reserved = uint16_t(GetLe(&packet[6], 2));
    header.request = uint32_t(GetLe(&packet[8], 4));
    if (header.length != packet.size() - kHeaderBytes || reserved != 0 || !IsKnownFrameType(type)) {
        return std::nullopt;
    }
    header.type = FrameType(type);
    return header;
}

} // namespace platform::display
