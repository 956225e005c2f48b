// The display server's wire protocol: one frame per packet of a SOCK_SEQPACKET Unix socket, a
// fixed header and a body of little-endian fields. Clients (programs through the platform layer,
// and the control command) and the server (headunit/server) share this header; the frame layouts
// are listed in docs/architecture.md, "Simulated head unit".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/region.h"

namespace platform::display {

inline constexpr uint32_t kMagic = 0x48554453; // "HUDS"
inline constexpr uint16_t kVersion = 2;

// Header: body length (u32), frame type (u16), reserved zero (u16), request number (u32).
inline constexpr size_t kHeaderBytes = 12;
// One packet, header included. A frame that does not fit is a protocol error.
inline constexpr size_t kMaxFrameBytes = 64 * 1024;
// Bounds of the fields, so that no frame makes a peer allocate more than a frame's worth.
inline constexpr size_t kMaxCopyDataBytes = 60 * 1024;
inline constexpr size_t kMaxTextUnits = 1024;
inline constexpr size_t kMaxRegionRects = 1024;
inline constexpr size_t kMaxDeviceBytes = 256;
inline constexpr int kMaxSurfaceSide = 4096;
inline constexpr int kMaxCoordinate = 1 << 20;
// Descriptors that one packet may carry.
inline constexpr size_t kMaxFrameFds = 1;

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 480;

enum class Role : uint8_t {
    Program = 1, // a program with windows; gets a process tag and receives events
    Control = 2, // the control command: requests and replies only
};

enum class FrameType : uint16_t {
    // Client to server.
    Hello = 1,
    TopLevelCreated = 2,
    TopLevelChanged = 3,
    TopLevelDestroyed = 4,
    Restack = 5,
    SurfaceDamaged = 6,
    FindWindow = 7,
    QueryWindow = 8,
    ShowWindow = 9,
    Post = 10,
    RegisterMessage = 13,
    CapturePen = 14,
    ReleasePen = 15,
    OpenDevice = 16,
    DeviceControl = 17,
    OpenChannel = 18,
    PostsTaken = 19, // posts from other programs that left this program's queues (a count)

    // On a call channel between two programs: a send (the header's request numbers the call)
    // and its answer.
    Send = 30,
    SendAnswer = 31,

    // Control command to server.
    ControlPen = 40,
    ControlMcuReport = 41,
    ControlMcuSet = 42,
    ControlMcuLog = 43,
    ControlUsbInsert = 44,
    ControlUsbRemove = 45,
    ControlScreenshot = 46,
    ControlWindows = 47,
    ControlPost = 48,
    ControlPowerCycle = 49,

    // Server to client.
    Reply = 100,
    DeliverPost = 101,
    DeliverSend = 102,
    DeliverPen = 103,
    DeliverShow = 104,
    DeliverRestacked = 105,
    DeliverChannel = 106,
    // The last frame to a client the server drops or refuses: why (UTF-8).
    Farewell = 107,
};

// The server's answer to a Post.
enum class PostStatus : uint8_t {
    NoWindow = 0, // no such window, or its program has gone
    Delivered = 1,
    QueueFull = 2, // the window's program has not yet taken the posts it may have waiting
    Refused = 3,   // a message whose parameters are addresses (platform/pointer_messages.h)
};

struct FrameHeader {
    uint32_t length = 0; // of the body
    FrameType type = FrameType::Hello;
    uint32_t request = 0;
};

// Builds one frame. Fields are appended in order; Finish() writes the header.
class FrameWriter {
public:
    FrameWriter(FrameType type, uint32_t request = 0);

    FrameWriter& U8(uint8_t value);
    FrameWriter& U16(uint16_t value);
    FrameWriter& U32(uint32_t value);
    FrameWriter& U64(uint64_t value);
    FrameWriter& I32(int32_t value);
    FrameWriter& I64(int64_t value);
    // A u32 count and the bytes.
    FrameWriter& Bytes(std::span<const uint8_t> bytes);
    // A u32 count of UTF-16 units and the units.
    FrameWriter& Text(std::u16string_view text);
    // A u32 count and UTF-8 bytes.
    FrameWriter& Utf8(std::string_view text);
    FrameWriter& RectField(const Rect& rect);
    // A u8 presence flag, then a u32 count and the rectangles.
    FrameWriter& OptionalRegion(const std::optional<Region>& region);
    FrameWriter& RegionField(const Region& region);

    void SetRequest(uint32_t request);
    // The finished frame; its size may exceed kMaxFrameBytes, which the sender then refuses.
    std::vector<uint8_t> Finish();

private:
    void Append(const void* data, size_t size);
    std::vector<uint8_t> bytes_;
};

// Reads the fields of a frame body in order. A read past the end, or a count beyond its bound,
// fails the reader: every later read gives zero or empty, and Ok() answers false.
class FrameReader {
public:
    explicit FrameReader(std::span<const uint8_t> body) : body_(body) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    int32_t I32();
    int64_t I64();
    std::vector<uint8_t> Bytes(size_t maxBytes);
    std::u16string Text(size_t maxUnits = kMaxTextUnits);
    std::string Utf8(size_t maxBytes);
    // A rectangle whose coordinates lie within +-kMaxCoordinate and whose sides are not negative.
    Rect RectField();
    std::optional<Region> OptionalRegion();
    Region RegionField();
    bool Bool() { return U8() != 0; }

    bool Ok() const { return ok_; }
    // All fields read and nothing left over: a well-formed body.
    bool Done() const { return ok_ && position_ == body_.size(); }
    void Fail() { ok_ = false; }

private:
    bool Take(void* out, size_t size);
    std::span<const uint8_t> body_;
    size_t position_ = 0;
    bool ok_ = true;
};

// The header of a received packet, when it is one: its length field matches the packet, its type
// is known and its reserved field is zero.
std::optional<FrameHeader> ParseHeader(std::span<const uint8_t> packet);
// The body of a packet whose header parsed.
inline std::span<const uint8_t> BodyOf(std::span<const uint8_t> packet) {
    return packet.subspan(kHeaderBytes);
}

bool IsKnownFrameType(uint16_t type);

} // namespace platform::display
