/*
 * Implements the raw client helpers. Connect sends a default Hello as request 1 and keeps the
 * process tag from the Reply. Request stamps each later packet with the next request number, from
 * 2 up, and reads frames until the matching Reply; Post and OpenChannel decode that Reply.
 * ReceiveFrame underlies every read, so each wait for a frame is bounded by kPatienceMs. Call
 * works on a channel socket, apart from the program's own connection.
 */
#include "raw_program.h"

#include <poll.h>

#include "headunit_fixture.h"

namespace headunit_testing {

using namespace platform::display;

std::optional<RawFrame> ReceiveFrame(PacketSocket& socket) {
    // Polls first so a silent peer yields nothing after the patience instead of hanging; a timeout
    // (zero) and a poll error (below zero) both give nothing.
    pollfd ready{socket.Fd(), POLLIN, 0};
    if (poll(&ready, 1, kPatienceMs) <= 0) {
        return std::nullopt;
    }
    RawFrame frame;
    std::vector<uint8_t> packet;
    if (socket.Receive(packet, frame.fds, false) != IoResult::Done) {
        return std::nullopt;
    }
    const auto header = ParseHeader(packet);
    // A packet whose header does not parse counts as no frame, and any descriptors received with
    // it are closed with the discarded frame.
    if (!header) {
        return std::nullopt;
    }
    frame.header = *header;
    const auto body = BodyOf(packet);
    frame.body.assign(body.begin(), body.end());
    return frame;
}

std::optional<RawProgram> RawProgram::Connect(const std::string& socketPath) {
    RawProgram program;
    program.socket_ = ConnectDisplay(socketPath);
    if (!program.socket_.Valid()) {
        return std::nullopt;
    }
    if (program.socket_.Send(Encode(frames::Hello{}, 1), {}, true) != IoResult::Done) {
        return std::nullopt;
    }
    auto welcome = ReceiveFrame(program.socket_);
    if (!welcome || welcome->header.type != FrameType::Reply) {
        return std::nullopt;
    }
    const auto answer = Decode<frames::Hello::Answer>(welcome->body);
    if (!answer) {
        return std::nullopt;
    }
    program.tag_ = answer->tag;
    return program;
}

std::optional<RawFrame> RawProgram::Request(std::vector<uint8_t> packet) {
    // Numbering starts at 2 because the greeting in Connect used 1; SetRequest writes the number
    // into the packet so the loop below can match the reply.
    const uint32_t request = nextRequest_++;
    SetRequest(packet, request);
    if (socket_.Send(packet, {}, true) != IoResult::Done) {
        return std::nullopt;
    }
    // Events that come meanwhile are passed over; the loop ends with the connection.
    for (;;) {
        auto reply = ReceiveFrame(socket_);
        if (!reply) {
            return std::nullopt;
        }
        if (reply->header.type == FrameType::Reply && reply->header.request == request) {
            return reply;
        }
    }
}

PostStatus RawProgram::Post(uint64_t hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
    auto reply = Request(Encode(frames::Post{hwnd, message, wParam, lParam}));
    const auto answer = reply ? Decode<frames::Post::Answer>(reply->body) : std::nullopt;
    // A lost connection and an answer that does not decode both read as NoWindow, so callers
    // cannot tell them from a missing window.
    return answer ? answer->status : PostStatus::NoWindow;
}

PacketSocket RawProgram::OpenChannel(uint64_t hwnd) {
    auto reply = Request(Encode(frames::OpenChannel{hwnd}));
    // The channel comes as the single descriptor passed with the reply; none or more than one
    // gives a default socket.
    if (!reply || reply->fds.size() != 1) {
        return {};
    }
    return PacketSocket(std::move(reply->fds[0]));
}

std::optional<frames::SendAnswer> Call(PacketSocket& channel, uint32_t call, uint64_t hwnd,
                                       uint32_t message, uint64_t wParam, int64_t lParam,
                                       bool hasCopyData, std::span<const uint8_t> bytes) {
    // The call number becomes the frame's request number, and the answer is accepted only if it
    // carries the same number back.
    const frames::Send send{hwnd,
                            message,
                            wParam,
                            lParam,
                            hasCopyData,
                            0,
                            std::vector<uint8_t>(bytes.begin(), bytes.end())};
    if (channel.Send(Encode(send, call), {}, true) != IoResult::Done) {
        return std::nullopt;
    }
    auto answer = ReceiveFrame(channel);
    if (!answer || answer->header.type != FrameType::SendAnswer || answer->header.request != call) {
        return std::nullopt;
    }
    return Decode<frames::SendAnswer>(answer->body);
}

} // namespace headunit_testing
