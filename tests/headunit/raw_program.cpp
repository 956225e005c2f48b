#include "raw_program.h"

#include <poll.h>

#include "headunit_fixture.h"

namespace headunit_testing {

using namespace platform::display;

std::optional<RawFrame> ReceiveFrame(PacketSocket& socket) {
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
    FrameWriter hello(FrameType::Hello, 1);
    hello.U32(kMagic).U16(kVersion).U8(uint8_t(Role::Program));
    if (program.socket_.Send(hello.Finish(), {}, true) != IoResult::Done) {
        return std::nullopt;
    }
    auto welcome = ReceiveFrame(program.socket_);
    if (!welcome || welcome->header.type != FrameType::Reply) {
        return std::nullopt;
    }
    FrameReader reader(welcome->body);
    reader.U32();
    reader.U16();
    program.tag_ = reader.U32();
    if (!reader.Done()) {
        return std::nullopt;
    }
    return program;
}

std::optional<RawFrame> RawProgram::Request(FrameWriter& frame) {
    const uint32_t request = nextRequest_++;
    frame.SetRequest(request);
    if (socket_.Send(frame.Finish(), {}, true) != IoResult::Done) {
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
    FrameWriter frame(FrameType::Post);
    frame.U64(hwnd).U32(message).U64(wParam).I64(lParam);
    auto reply = Request(frame);
    if (!reply) {
        return PostStatus::NoWindow;
    }
    FrameReader reader(reply->body);
    const auto status = PostStatus(reader.U8());
    return reader.Done() ? status : PostStatus::NoWindow;
}

PacketSocket RawProgram::OpenChannel(uint64_t hwnd) {
    FrameWriter frame(FrameType::OpenChannel);
    frame.U64(hwnd);
    auto reply = Request(frame);
    if (!reply || reply->fds.size() != 1) {
        return {};
    }
    return PacketSocket(std::move(reply->fds[0]));
}

std::optional<RawAnswer> Call(PacketSocket& channel, uint32_t call, uint64_t hwnd, uint32_t message,
                              uint64_t wParam, int64_t lParam, bool hasCopyData,
                              std::span<const uint8_t> bytes) {
    FrameWriter frame(FrameType::Send, call);
    frame.U64(hwnd).U32(message).U64(wParam).I64(lParam);
    frame.U8(hasCopyData ? 1 : 0).U64(0).Bytes(bytes);
    if (channel.Send(frame.Finish(), {}, true) != IoResult::Done) {
        return std::nullopt;
    }
    auto answer = ReceiveFrame(channel);
    if (!answer || answer->header.type != FrameType::SendAnswer || answer->header.request != call) {
        return std::nullopt;
    }
    FrameReader reader(answer->body);
    RawAnswer result;
    result.delivered = reader.Bool();
    result.result = reader.I64();
    if (!reader.Done()) {
        return std::nullopt;
    }
    return result;
}

} // namespace headunit_testing
