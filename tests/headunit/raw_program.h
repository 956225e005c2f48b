// A program that speaks the display server's protocol itself, without the platform layer, as a
// hostile or careless client would: it sends whatever frames a test asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/display_protocol.h"
#include "platform/display_socket.h"

namespace headunit_testing {

// A received frame: its header and body.
struct RawFrame {
    platform::display::FrameHeader header;
    std::vector<uint8_t> body;
    std::vector<platform::UniqueFd> fds;
};

class RawProgram {
public:
    // Connects and greets as a program; nothing when the server does not take it.
    static std::optional<RawProgram> Connect(const std::string& socketPath);

    uint32_t Tag() const { return tag_; }
    platform::display::PacketSocket& Socket() { return socket_; }

    // Sends a request and waits for its reply, passing over events; nothing when the
    // connection ends first.
    std::optional<RawFrame> Request(std::vector<uint8_t> packet);
    platform::display::PostStatus Post(uint64_t hwnd, uint32_t message, uint64_t wParam,
                                       int64_t lParam);
    // A call channel to a window; an invalid socket when the server makes none.
    platform::display::PacketSocket OpenChannel(uint64_t hwnd);

private:
    platform::display::PacketSocket socket_;
    uint32_t tag_ = 0;
    uint32_t nextRequest_ = 2;
};

// One call on a channel, with or without WM_COPYDATA bytes; nothing when the channel closes.
std::optional<platform::display::frames::SendAnswer> Call(platform::display::PacketSocket& channel,
                                                          uint32_t call, uint64_t hwnd,
                                                          uint32_t message, uint64_t wParam,
                                                          int64_t lParam, bool hasCopyData = false,
                                                          std::span<const uint8_t> bytes = {});
// Receives one packet, waiting at most the patience.
std::optional<RawFrame> ReceiveFrame(platform::display::PacketSocket& socket);

} // namespace headunit_testing
