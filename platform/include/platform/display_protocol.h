// The display server's wire protocol: one frame per packet of a SOCK_SEQPACKET Unix socket, a
// fixed header and a body of little-endian fields. Every frame type is one struct below (namespace
// frames) whose Fields list its layout once, for Encode and Decode alike; the platform's connected
// side, the server (headunit/server), the control client, the tests and the fuzz target all
// build and read frames through them. FrameWriter and FrameReader stay for the tests that send
// frames the protocol does not allow.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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
    PostsTaken = 19,    // posts from other programs that left this program's queues (a count)
    ChannelClosed = 20, // a call channel to this program has closed
    ListWindows = 21,   // the top-level windows of the other programs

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
    ControlUsbInsertImage = 50,
    ControlUsbPull = 51,

    // Server to client.
    Reply = 100,
    DeliverPost = 101,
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

// What the pen does in a ControlPen frame.
enum class PenAction : uint8_t { Up = 0, Down = 1, Tap = 2 };

struct FrameHeader {
    uint32_t length = 0; // of the body
    FrameType type = FrameType::Hello;
    uint32_t request = 0;
};

// Builds one frame. Fields are appended in order; Finish() writes the header. A bound given with
// a field is the reader's: the writer takes it so that one list of fields serves both, and a
// field beyond it makes a frame that the peer refuses.
class FrameWriter {
public:
    FrameWriter(FrameType type, uint32_t request = 0);

    FrameWriter& U8(uint8_t value);
    template <class E>
    requires std::is_enum_v<E> FrameWriter& U8(E value) { return U8(uint8_t(value)); }
    FrameWriter& Bool(bool value) { return U8(value ? 1 : 0); }
    FrameWriter& U16(uint16_t value);
    FrameWriter& U32(uint32_t value);
    FrameWriter& U64(uint64_t value);
    FrameWriter& I32(int32_t value);
    FrameWriter& I64(int64_t value);
    // A u32 count and the bytes.
    FrameWriter& Bytes(std::span<const uint8_t> bytes, size_t maxBytes = kMaxFrameBytes);
    // A u32 count of UTF-16 units and the units.
    FrameWriter& Text(std::u16string_view text, size_t maxUnits = kMaxTextUnits);
    // A u8 presence flag and a text (empty when absent).
    FrameWriter& OptionalText(const std::optional<std::u16string>& text);
    // A u32 count and UTF-8 bytes.
    FrameWriter& Utf8(std::string_view text, size_t maxBytes = kMaxFrameBytes);
    // A u32 count and the texts.
    FrameWriter& Utf8List(const std::vector<std::string>& texts, size_t maxBytes = kMaxFrameBytes);
    FrameWriter& RectField(const Rect& rect);
    // A u8 presence flag, then a u32 count and the rectangles.
    FrameWriter& OptionalRegion(const std::optional<Region>& region);
    FrameWriter& RegionField(const Region& region);
    // A u32 count and the items, each by its own Fields.
    template <class T> FrameWriter& List(const std::vector<T>& items) {
        U32(uint32_t(items.size()));
        for (const T& item : items) {
            T::Fields(*this, item);
        }
        return *this;
    }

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

    FrameReader& U8(uint8_t& out);
    template <class E>
    requires std::is_enum_v<E> FrameReader& U8(E& out) {
        uint8_t value = 0;
        U8(value);
        out = E(value);
        return *this;
    }
    FrameReader& Bool(bool& out);
    FrameReader& U16(uint16_t& out);
    FrameReader& U32(uint32_t& out);
    FrameReader& U64(uint64_t& out);
    FrameReader& I32(int32_t& out);
    FrameReader& I64(int64_t& out);
    FrameReader& Bytes(std::vector<uint8_t>& out, size_t maxBytes = kMaxFrameBytes);
    FrameReader& Text(std::u16string& out, size_t maxUnits = kMaxTextUnits);
    FrameReader& OptionalText(std::optional<std::u16string>& out);
    FrameReader& Utf8(std::string& out, size_t maxBytes = kMaxFrameBytes);
    FrameReader& Utf8List(std::vector<std::string>& out, size_t maxBytes = kMaxFrameBytes);
    // A rectangle whose coordinates lie within +-kMaxCoordinate and whose sides are not negative.
    FrameReader& RectField(Rect& out);
    FrameReader& OptionalRegion(std::optional<Region>& out);
    FrameReader& RegionField(Region& out);
    // Items while the reader holds: a count beyond what the body can hold fails it at the end.
    template <class T> FrameReader& List(std::vector<T>& out) {
        uint32_t count = 0;
        U32(count);
        out.clear();
        for (uint32_t i = 0; i < count && ok_; ++i) {
            T item;
            T::Fields(*this, item);
            out.push_back(std::move(item));
        }
        return *this;
    }

    bool Ok() const { return ok_; }
    // All fields read and nothing left over: a well-formed body.
    bool Done() const { return ok_ && position_ == body_.size(); }

private:
    bool Take(void* out, size_t size);
    uint32_t Count(size_t unitBytes, size_t bound);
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
// Sets the request number of an encoded frame (numbered when it is sent).
void SetRequest(std::vector<uint8_t>& packet, uint32_t request);

bool IsKnownFrameType(uint16_t type);

// The packet of a frame of namespace frames.
template <class F> std::vector<uint8_t> Encode(const F& frame, uint32_t request = 0) {
    FrameWriter writer(F::kType, request);
    F::Fields(writer, frame);
    return writer.Finish();
}

// A frame's fields from its body: nothing unless the body is exactly one such frame.
template <class F> std::optional<F> Decode(std::span<const uint8_t> body) {
    FrameReader reader(body);
    F frame;
    F::Fields(reader, frame);
    if (!reader.Done()) {
        return std::nullopt;
    }
    return frame;
}

// Every frame type: its fields in wire order. `Fields(io, frame)` writes them with a FrameWriter
// and reads them with a FrameReader. A request's reply is its nested Answer (type Reply). Which
// role sends which frame is the frame table's, at the end of this file.
namespace frames {

// An answer of nothing but its arrival.
struct Done {
    static constexpr FrameType kType = FrameType::Reply;
    template <class Io, class Self> static void Fields(Io&, Self&) {}
};

// The control command's answer to most requests: done or refused, and why.
struct Status {
    static constexpr FrameType kType = FrameType::Reply;
    // Messages are cut to this many bytes.
    static constexpr size_t kMaxMessageBytes = kMaxTextUnits;
    bool ok = false;
    std::string message;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.Bool(f.ok).Utf8(f.message, kMaxMessageBytes);
    }
    static Status Of(bool ok, std::string_view message) {
        return {ok, std::string(message.substr(0, kMaxMessageBytes))};
    }
};

// --- Program or control command to server ---

// The first frame of every connection.
struct Hello {
    static constexpr FrameType kType = FrameType::Hello;
    uint32_t magic = kMagic;
    uint16_t version = kVersion;
    Role role = Role::Program;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U32(f.magic).U16(f.version).U8(f.role);
    }
    // A program's process tag: 2 and up, never reused in a run (0 for the control command).
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        uint32_t magic = kMagic;
        uint16_t version = kVersion;
        uint32_t tag = 0;
        template <class Io, class Self> static void Fields(Io& io, Self& f) {
            io.U32(f.magic).U16(f.version).U32(f.tag);
        }
    };
};

// A top-level window of the sender. With a new surface, its size; the memfd travels with the
// frame.
struct TopLevel {
    static constexpr bool kCarriesDescriptor = true; // the surface's memfd, when hasSurface
    uint64_t hwnd = 0;
    std::u16string className;
    std::u16string title;
    Rect rect;
    bool visible = false;
    bool topmost = false;
    std::optional<Region> shape;
    bool hasSurface = false;
    int32_t width = 0;
    int32_t height = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).Text(f.className).Text(f.title).RectField(f.rect);
        io.Bool(f.visible).Bool(f.topmost).OptionalRegion(f.shape);
        io.Bool(f.hasSurface).I32(f.width).I32(f.height);
    }
};
struct TopLevelCreated : TopLevel {
    static constexpr FrameType kType = FrameType::TopLevelCreated;
};
struct TopLevelChanged : TopLevel {
    static constexpr FrameType kType = FrameType::TopLevelChanged;
};

struct TopLevelDestroyed {
    static constexpr FrameType kType = FrameType::TopLevelDestroyed;
    uint64_t hwnd = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U64(f.hwnd); }
};

// Any top-level window to a place in the z-order (SetWindowPos's insert-after). Answered only
// when the window is another program's: whether it moved.
struct Restack {
    static constexpr FrameType kType = FrameType::Restack;
    uint64_t hwnd = 0;
    uint64_t insertAfter = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).U64(f.insertAfter);
    }
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        bool known = false;
        template <class Io, class Self> static void Fields(Io& io, Self& f) { io.Bool(f.known); }
    };
};

struct SurfaceDamaged {
    static constexpr FrameType kType = FrameType::SurfaceDamaged;
    uint64_t hwnd = 0;
    Region area;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).RegionField(f.area);
    }
};

// The topmost window of another program with this class and title (each when given).
struct FindWindow {
    static constexpr FrameType kType = FrameType::FindWindow;
    std::optional<std::u16string> className;
    std::optional<std::u16string> title;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.OptionalText(f.className).OptionalText(f.title);
    }
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        uint64_t hwnd = 0; // 0: none
        template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U64(f.hwnd); }
    };
};

struct QueryWindow {
    static constexpr FrameType kType = FrameType::QueryWindow;
    uint64_t hwnd = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U64(f.hwnd); }
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        bool exists = false;
        bool visible = false;
        template <class Io, class Self> static void Fields(Io& io, Self& f) {
            io.Bool(f.exists).Bool(f.visible);
        }
    };
};

// ShowWindow on another program's window.
struct ShowWindow {
    static constexpr FrameType kType = FrameType::ShowWindow;
    uint64_t hwnd = 0;
    int32_t command = 0; // SW_*
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).I32(f.command);
    }
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        bool known = false;
        bool wasVisible = false;
        template <class Io, class Self> static void Fields(Io& io, Self& f) {
            io.Bool(f.known).Bool(f.wasVisible);
        }
    };
};

struct Post {
    static constexpr FrameType kType = FrameType::Post;
    uint64_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).U32(f.message).U64(f.wParam).I64(f.lParam);
    }
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        PostStatus status = PostStatus::NoWindow;
        template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U8(f.status); }
    };
};

struct RegisterMessage {
    static constexpr FrameType kType = FrameType::RegisterMessage;
    std::u16string name;
    template <class Io, class Self> static void Fields(Io& io, Self& f) { io.Text(f.name); }
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        uint32_t number = 0; // 0: none left
        template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U32(f.number); }
    };
};

// The pen goes to this top-level window of the sender until it is released; answered when the
// capture is in force.
struct CapturePen {
    static constexpr FrameType kType = FrameType::CapturePen;
    uint64_t hwnd = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U64(f.hwnd); }
    using Answer = Done;
};

struct ReleasePen {
    static constexpr FrameType kType = FrameType::ReleasePen;
    template <class Io, class Self> static void Fields(Io&, Self&) {}
    using Answer = Done;
};

// Whether the server serves a device of this name ("MCU1:").
struct OpenDevice {
    static constexpr FrameType kType = FrameType::OpenDevice;
    std::u16string name;
    template <class Io, class Self> static void Fields(Io& io, Self& f) { io.Text(f.name); }
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        bool served = false;
        template <class Io, class Self> static void Fields(Io& io, Self& f) { io.Bool(f.served); }
    };
};

// DeviceIoControl on a device the server serves.
struct DeviceControl {
    static constexpr FrameType kType = FrameType::DeviceControl;
    std::u16string name;
    uint32_t code = 0;
    std::vector<uint8_t> in;
    uint32_t outSize = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.Text(f.name).U32(f.code).Bytes(f.in, kMaxDeviceBytes).U32(f.outSize);
    }
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        bool ok = false;
        uint32_t error = 0;
        std::vector<uint8_t> out;
        template <class Io, class Self> static void Fields(Io& io, Self& f) {
            io.Bool(f.ok).U32(f.error).Bytes(f.out, kMaxDeviceBytes);
        }
    };
};

// A call channel to another program's window; the answer carries the caller's end.
struct OpenChannel {
    static constexpr FrameType kType = FrameType::OpenChannel;
    uint64_t hwnd = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U64(f.hwnd); }
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        bool ok = false;
        template <class Io, class Self> static void Fields(Io& io, Self& f) { io.Bool(f.ok); }
    };
};

// A call channel another program opened to this one has closed (its caller went, or this program
// did not take it), so that the server counts the channels each caller holds open.
struct ChannelClosed {
    static constexpr FrameType kType = FrameType::ChannelClosed;
    uint32_t channel = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U32(f.channel); }
};

// Posts from other programs that left this program's queues (taken, or dropped with a window).
struct PostsTaken {
    static constexpr FrameType kType = FrameType::PostsTaken;
    uint32_t count = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U32(f.count); }
};

// --- On a call channel (the header's request numbers the call) ---

// A SendMessageW; a WM_COPYDATA's structure travels as its code and bytes.
struct Send {
    static constexpr FrameType kType = FrameType::Send;
    uint64_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    bool hasCopyData = false;
    uint64_t copyDataCode = 0;
    std::vector<uint8_t> copyData;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).U32(f.message).U64(f.wParam).I64(f.lParam);
        io.Bool(f.hasCopyData).U64(f.copyDataCode).Bytes(f.copyData, kMaxCopyDataBytes);
    }
};

struct SendAnswer {
    static constexpr FrameType kType = FrameType::SendAnswer;
    bool delivered = false;
    int64_t result = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.Bool(f.delivered).I64(f.result);
    }
};

// --- Control command to server ---

// The person at the head unit touches the screen.
struct ControlPen {
    static constexpr FrameType kType = FrameType::ControlPen;
    int32_t x = 0;
    int32_t y = 0;
    PenAction action = PenAction::Tap;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.I32(f.x).I32(f.y).U8(f.action);
    }
    // The top-level window hit, if any.
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        bool hit = false;
        uint64_t hwnd = 0;
        std::u16string className;
        template <class Io, class Self> static void Fields(Io& io, Self& f) {
            io.Bool(f.hit).U64(f.hwnd).Text(f.className);
        }
    };
};

// An MCU report to Corvina, or a value of the MCU's store.
struct McuValue {
    uint32_t parameter = 0;
    uint32_t value = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U32(f.parameter).U32(f.value);
    }
    using Answer = Status;
};
struct ControlMcuReport : McuValue {
    static constexpr FrameType kType = FrameType::ControlMcuReport;
};
struct ControlMcuSet : McuValue {
    static constexpr FrameType kType = FrameType::ControlMcuSet;
};

struct ControlMcuLog {
    static constexpr FrameType kType = FrameType::ControlMcuLog;
    template <class Io, class Self> static void Fields(Io&, Self&) {}
    // The newest lines that fit one frame.
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        Status status;
        std::vector<std::string> lines;
        template <class Io, class Self> static void Fields(Io& io, Self& f) {
            Status::Fields(io, f.status);
            io.Utf8List(f.lines);
        }
    };
};

// A host folder copied in as the USB disk (empty: the disk removed before, or the demo disk).
struct ControlUsbInsert {
    static constexpr FrameType kType = FrameType::ControlUsbInsert;
    static constexpr size_t kMaxDirectoryBytes = 4096;
    std::string directory;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.Utf8(f.directory, kMaxDirectoryBytes);
    }
    // With the names left out of the copy.
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        Status status;
        std::vector<std::string> notes;
        template <class Io, class Self> static void Fields(Io& io, Self& f) {
            Status::Fields(io, f.status);
            io.Utf8List(f.notes, Status::kMaxMessageBytes);
        }
    };
};

struct ControlUsbRemove {
    static constexpr FrameType kType = FrameType::ControlUsbRemove;
    template <class Io, class Self> static void Fields(Io&, Self&) {}
    using Answer = Status;
};

// A FAT16 or FAT32 image (a host path) mounted as the USB disk, read-only as a write-protected
// stick; answered once it is mounted and announced, or has failed.
struct ControlUsbInsertImage {
    static constexpr FrameType kType = FrameType::ControlUsbInsertImage;
    static constexpr size_t kMaxImageBytes = 4096;
    std::string image;
    bool readOnly = false;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.Utf8(f.image, kMaxImageBytes).Bool(f.readOnly);
    }
    using Answer = Status;
};

// The image disk pulled out: its file system stops answering at once, and the removal is
// announced delayMs later (at most kMaxDelayMs), as the head unit's USB driver notices it.
struct ControlUsbPull {
    static constexpr FrameType kType = FrameType::ControlUsbPull;
    static constexpr uint32_t kMaxDelayMs = 10000;
    uint32_t delayMs = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) { io.U32(f.delayMs); }
    using Answer = Status;
};

// The composed screen; the answer carries it in a sealed memfd of its size.
struct ControlScreenshot {
    static constexpr FrameType kType = FrameType::ControlScreenshot;
    template <class Io, class Self> static void Fields(Io&, Self&) {}
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        Status status;
        int32_t width = 0; // with a status that is ok only
        int32_t height = 0;
        template <class Io, class Self> static void Fields(Io& io, Self& f) {
            Status::Fields(io, f.status);
            if (f.status.ok) {
                io.I32(f.width).I32(f.height);
            }
        }
    };
};

// One row of the window table.
struct WindowRow {
    uint64_t hwnd = 0;
    std::u16string className;
    std::u16string title;
    uint32_t tag = 0; // the owner's process tag
    int32_t pid = 0;  // the owner's process id
    Rect rect;
    bool visible = false;
    bool topmost = false;
    bool shaped = false;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).Text(f.className).Text(f.title).U32(f.tag).I32(f.pid).RectField(f.rect);
        io.Bool(f.visible).Bool(f.topmost).Bool(f.shaped);
    }
};

// The window table, topmost first, as far as one frame holds it.
struct ControlWindows {
    static constexpr FrameType kType = FrameType::ControlWindows;
    template <class Io, class Self> static void Fields(Io&, Self&) {}
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        std::vector<WindowRow> rows;
        template <class Io, class Self> static void Fields(Io& io, Self& f) { io.List(f.rows); }
    };
};

// The top-level windows of the other programs, topmost first, as far as one frame holds them:
// what EnumWindows, GetClassNameW and GetWindowThreadProcessId answer for windows not the asker's.
struct ListWindows {
    static constexpr FrameType kType = FrameType::ListWindows;
    template <class Io, class Self> static void Fields(Io&, Self&) {}
    struct Answer {
        static constexpr FrameType kType = FrameType::Reply;
        std::vector<WindowRow> rows;
        template <class Io, class Self> static void Fields(Io& io, Self& f) { io.List(f.rows); }
    };
};

// A message to the topmost window of a class: a number, or the number a name is registered with.
struct ControlPost {
    static constexpr FrameType kType = FrameType::ControlPost;
    std::u16string className;
    uint32_t message = 0;
    std::u16string registeredName; // empty: the number
    uint64_t wParam = 0;
    int64_t lParam = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.Text(f.className).U32(f.message).Text(f.registeredName).U64(f.wParam).I64(f.lParam);
    }
    using Answer = Status;
};

// Answered when power is back.
struct ControlPowerCycle {
    static constexpr FrameType kType = FrameType::ControlPowerCycle;
    template <class Io, class Self> static void Fields(Io&, Self&) {}
    using Answer = Status;
};

// --- Server to program ---

struct DeliverPost {
    static constexpr FrameType kType = FrameType::DeliverPost;
    uint64_t hwnd = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).U32(f.message).U64(f.wParam).I64(f.lParam);
    }
};

// Pen input for a top-level window, in its coordinates.
struct DeliverPen {
    static constexpr FrameType kType = FrameType::DeliverPen;
    uint64_t hwnd = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool down = false;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).I32(f.x).I32(f.y).Bool(f.down);
    }
};

// Another program showed or hid this program's window.
struct DeliverShow {
    static constexpr FrameType kType = FrameType::DeliverShow;
    uint64_t hwnd = 0;
    int32_t command = 0;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).I32(f.command);
    }
};

// Another program moved this program's window into another band.
struct DeliverRestacked {
    static constexpr FrameType kType = FrameType::DeliverRestacked;
    uint64_t hwnd = 0;
    bool topmost = false;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).Bool(f.topmost);
    }
};

// The receiving end of a call channel to this window travels with the frame.
struct DeliverChannel {
    static constexpr FrameType kType = FrameType::DeliverChannel;
    uint64_t hwnd = 0;
    uint32_t channel = 0; // named in ChannelClosed when it closes
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.U64(f.hwnd).U32(f.channel);
    }
};

// The last frame to a client that the server drops or refuses.
struct Farewell {
    static constexpr FrameType kType = FrameType::Farewell;
    std::string reason;
    template <class Io, class Self> static void Fields(Io& io, Self& f) {
        io.Utf8(f.reason, kMaxTextUnits);
    }
};

} // namespace frames

// --- The frame table ---
// Each list names the frames of one sender and role. The known-type check, the server's dispatch
// with its role check and a program's dispatch of events are derived from these lists, so a new
// frame is one struct above and one entry here.

template <class... Frames> struct FrameList {
    static constexpr std::array<FrameType, sizeof...(Frames)> kTypes{Frames::kType...};

    static constexpr bool Contains(FrameType type) { return ((Frames::kType == type) || ...); }
    // handle.template operator()<F>() for the frame F of this type; false when none is.
    template <class Handle> static bool Visit(FrameType type, Handle&& handle) {
        bool result = false;
        static_cast<void>(
            ((Frames::kType == type && (result = handle.template operator()<Frames>(), true)) ||
             ...));
        return result;
    }
    // handle.template operator()<F>() for every frame of the list, in order.
    template <class Handle> static void ForEach(Handle&& handle) {
        (handle.template operator()<Frames>(), ...);
    }
};

// The greeting of every connection, the server's replies (Done stands for every Answer, whose
// type is Reply) and its last word to a client it drops.
using ConnectionFrames = FrameList<frames::Hello, frames::Done, frames::Farewell>;
// What a program sends the server after its greeting.
using ProgramRequests =
    FrameList<frames::TopLevelCreated, frames::TopLevelChanged, frames::TopLevelDestroyed,
              frames::Restack, frames::SurfaceDamaged, frames::FindWindow, frames::QueryWindow,
              frames::ShowWindow, frames::Post, frames::RegisterMessage, frames::CapturePen,
              frames::ReleasePen, frames::OpenDevice, frames::DeviceControl, frames::OpenChannel,
              frames::PostsTaken, frames::ChannelClosed, frames::ListWindows>;
// What the control command sends the server after its greeting; no program may.
using ControlRequests =
    FrameList<frames::ControlPen, frames::ControlMcuReport, frames::ControlMcuSet,
              frames::ControlMcuLog, frames::ControlUsbInsert, frames::ControlUsbRemove,
              frames::ControlScreenshot, frames::ControlWindows, frames::ControlPost,
              frames::ControlPowerCycle, frames::ControlUsbInsertImage, frames::ControlUsbPull>;
// What the server sends a program besides replies.
using ProgramEvents = FrameList<frames::DeliverPost, frames::DeliverPen, frames::DeliverShow,
                                frames::DeliverRestacked, frames::DeliverChannel>;
// On a call channel between two programs.
using ChannelFrames = FrameList<frames::Send, frames::SendAnswer>;

// A frame whose packet carries a descriptor; every other frame comes without one.
template <class F> inline constexpr bool kCarriesDescriptor = requires {
    F::kCarriesDescriptor;
};

namespace detail {
template <class... Lists> constexpr bool TypesDistinct() {
    std::array<FrameType, (Lists::kTypes.size() + ...)> all{};
    size_t count = 0;
    const auto add = [&](const auto& types) {
        for (const FrameType type : types) {
            all[count++] = type;
        }
    };
    (add(Lists::kTypes), ...);
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (all[i] == all[j]) {
                return false;
            }
        }
    }
    return true;
}
} // namespace detail
static_assert(detail::TypesDistinct<ConnectionFrames, ProgramRequests, ControlRequests,
                                    ProgramEvents, ChannelFrames>(),
              "a frame type belongs to one list only");

} // namespace platform::display
