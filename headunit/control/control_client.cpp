/*
 * Drives a running head unit from the control command. Connect opens the display socket, greets
 * the server in the control role and checks that the answer has the same magic and version. After
 * that, each request method encodes one control frame, and Call sends it and waits for the one
 * reply that carries its request number. Ask decodes that reply into the frame's answer type, and
 * StatusOf reduces such answers to a ControlStatus.
 */
#include "headunit/control/control_client.h"

#include "platform/shared_pixels.h"

namespace headunit {

using namespace platform::display;

std::optional<ControlClient> ControlClient::Connect(const std::string& socketPath,
                                                    std::string& error) {
    PacketSocket socket = ConnectDisplay(socketPath);
    if (!socket.Valid()) {
        error = "no head unit runs at " + socketPath + " (start one with: headunit serve)";
        return std::nullopt;
    }
    ControlClient client(std::move(socket));
    auto reply = client.Call(Encode(frames::Hello{kMagic, kVersion, Role::Control}));
    if (!reply) {
        error = "the server at " + socketPath + " did not answer";
        return std::nullopt;
    }
    const auto welcome = Decode<frames::Hello::Answer>(reply->body);
    // Magic and version must both match exactly; an answer that does not decode also counts as
    // another protocol.
    if (!welcome || welcome->magic != kMagic || welcome->version != kVersion) {
        error = "the server at " + socketPath + " speaks another protocol";
        return std::nullopt;
    }
    return client;
}

std::optional<ControlClient::Reply> ControlClient::Call(std::vector<uint8_t> packet) {
    // Request numbers grow by one per call and, being unsigned, wrap to 0 after the largest; the
    // reply is matched against this number.
    const uint32_t request = nextRequest_++;
    SetRequest(packet, request);
    if (socket_.Send(packet, {}, true) != IoResult::Done) {
        return std::nullopt;
    }
    Reply reply;
    // The control command receives nothing but replies, one for each request in turn.
    if (socket_.Receive(packet, reply.fds, true) != IoResult::Done) {
        return std::nullopt;
    }
    auto header = ParseHeader(packet);
    // A reply of another type, or to another request, makes this call fail rather than be taken as
    // its answer.
    if (!header || header->type != FrameType::Reply || header->request != request) {
        return std::nullopt;
    }
    const auto body = BodyOf(packet);
    // packet was reused as the receive buffer, so the body copied here is the reply's, not the
    // request's.
    reply.body.assign(body.begin(), body.end());
    return reply;
}

template <class F>
std::optional<typename F::Answer> ControlClient::Ask(const F& frame, std::vector<UniqueFd>* fds) {
    // The check runs at compile time, so only frames listed among the control requests can be
    // asked.
    static_assert(ControlRequests::Contains(F::kType), "not a frame of the control command");
    auto reply = Call(Encode(frame));
    if (!reply) {
        return std::nullopt;
    }
    // Descriptors sent with the reply go to the caller only when fds is given; otherwise they stay
    // in the reply and go with it.
    if (fds != nullptr) {
        *fds = std::move(reply->fds);
    }
    return Decode<typename F::Answer>(reply->body);
}

template <class F> std::optional<ControlStatus> ControlClient::StatusOf(const F& frame) {
    const auto status = Ask(frame);
    if (!status) {
        return std::nullopt;
    }
    // Answers that carry only ok and message become a ControlStatus with no notes.
    return ControlStatus{status->ok, status->message, {}};
}

std::optional<PenHit> ControlClient::Pen(int x, int y, PenAction action) {
    return Ask(frames::ControlPen{x, y, action});
}

std::optional<ControlStatus> ControlClient::McuReport(uint32_t parameter, uint32_t value) {
    return StatusOf(frames::ControlMcuReport{{parameter, value}});
}

std::optional<ControlStatus> ControlClient::McuSet(uint32_t parameter, uint32_t value) {
    return StatusOf(frames::ControlMcuSet{{parameter, value}});
}

std::optional<std::vector<std::string>> ControlClient::McuLog() {
    auto answer = Ask(frames::ControlMcuLog{});
    if (!answer) {
        return std::nullopt;
    }
    return std::move(answer->lines);
}

std::optional<ControlStatus> ControlClient::UsbInsert(const std::string& directory) {
    auto answer = Ask(frames::ControlUsbInsert{directory});
    if (!answer) {
        return std::nullopt;
    }
    // Unlike the other status answers, the insert answer also carries notes, which are handed on.
    return ControlStatus{answer->status.ok, answer->status.message, std::move(answer->notes)};
}

std::optional<ControlStatus> ControlClient::UsbRemove() {
    return StatusOf(frames::ControlUsbRemove{});
}

std::optional<ControlStatus> ControlClient::UsbInsertImage(const std::string& image,
                                                           bool readOnly) {
    return StatusOf(frames::ControlUsbInsertImage{image, readOnly});
}

std::optional<ControlStatus> ControlClient::UsbPull(uint32_t delayMs) {
    return StatusOf(frames::ControlUsbPull{delayMs});
}

std::optional<platform::Surface> ControlClient::Screenshot() {
    std::vector<UniqueFd> fds;
    const auto answer = Ask(frames::ControlScreenshot{}, &fds);
    // A screenshot is accepted only with an ok status and exactly one descriptor, which is mapped
    // as width by height pixels.
    if (!answer || !answer->status.ok || fds.size() != 1) {
        return std::nullopt;
    }
    // A descriptor that cannot be mapped at that size gives no screenshot.
    auto shared = MapSharedSurface(fds[0].Get(), answer->width, answer->height);
    if (!shared) {
        return std::nullopt;
    }
    return platform::Surface(*shared); // a copy of its own, the mapping goes
}

std::optional<std::vector<WindowRow>> ControlClient::Windows() {
    auto answer = Ask(frames::ControlWindows{});
    if (!answer) {
        return std::nullopt;
    }
    return std::move(answer->rows);
}

std::optional<ControlStatus> ControlClient::Post(const std::u16string& className, uint32_t message,
                                                 const std::u16string& registeredName,
                                                 uint64_t wParam, int64_t lParam) {
    return StatusOf(frames::ControlPost{className, message, registeredName, wParam, lParam});
}

std::optional<ControlStatus> ControlClient::PowerCycle() {
    return StatusOf(frames::ControlPowerCycle{});
}

} // namespace headunit
