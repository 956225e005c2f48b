/*
 * Blocking client for the control connection to the display server. Connect opens the socket and
 * sends a Hello in the control role, and it keeps the connection only if the answer repeats the
 * same magic and version. Every later request goes through Call, which stamps the next request
 * number, sends the frame and takes the next packet as its reply. Each method then decodes the
 * reply body with a FrameReader and gives nothing back unless the body is read exactly to its end.
 * Because each Call reads the next packet as its own reply, requests must be made one at a time.
 */
#include "headunit/server/control_client.h"

#include "platform/shared_pixels.h"

namespace headunit {

using namespace platform::display;

std::optional<ControlClient> ControlClient::Connect(const std::string& socketPath, std::string& error) {
    PacketSocket socket = ConnectDisplay(socketPath);
    if (!socket.Valid()) {
        error = "no head unit runs at " + socketPath + " (start one with: headunit serve)";
        return std::nullopt;
    }
    ControlClient client(std::move(socket));
    FrameWriter hello(FrameType::Hello);
    hello.U32(kMagic).U16(kVersion).U8(uint8_t(Role::Control));
    auto answer = client.Call(hello);
    if (!answer) {
        error = "the server at " + socketPath + " did not answer";
        return std::nullopt;
    }
    FrameReader reader(answer->body);
    const uint32_t magic = reader.U32();
    const uint16_t version = reader.U16();
    // The third field is the process tag, which the server sets to 0 for a control connection. It
    // is read only so that Done can check that the body ends there.
    reader.U32();
    if (!reader.Done() || magic != kMagic || version != kVersion) {
        error = "the server at " + socketPath + " speaks another protocol";
        return std::nullopt;
    }
    return client;
}

std::optional<ControlClient::Answer> ControlClient::Call(FrameWriter& frame) {
    // Numbers start at 1 and go up by one for each call, so each reply can be matched to the
    // request that caused it.
    const uint32_t request = nextRequest_++;
    frame.SetRequest(request);
    if (socket_.Send(frame.Finish(), {}, true) != IoResult::Done) {
        return std::nullopt;
    }
    std::vector<uint8_t> packet;
    Answer answer;
    // The control command receives nothing but replies, one for each request in turn.
    if (socket_.Receive(packet, answer.fds, true) != IoResult::Done) {
        return std::nullopt;
    }
    auto header = ParseHeader(packet);
    // A reply of another type, or with another request number, means the connection is out of
    // step. Nothing is answered, so the caller never decodes a body that belongs to a different
    // request.
    if (!header || header->type != FrameType::Reply || header->request != request) {
        return std::nullopt;
    }
    const auto body = BodyOf(packet);
    answer.body.assign(body.begin(), body.end());
    return answer;
}

std::optional<ControlStatus> ControlClient::StatusCall(FrameWriter& frame) {
    auto answer = Call(frame);
    if (!answer) {
        return std::nullopt;
    }
    FrameReader reader(answer->body);
    ControlStatus status;
    // A status body is a flag followed by a UTF-8 message of at most kMaxFrameBytes. Any byte left
    // over makes Done fail, and the call answers nothing.
    status.ok = reader.Bool();
    status.message = reader.Utf8(kMaxFrameBytes);
    if (!reader.Done()) {
        return std::nullopt;
    }
    return status;
}

std::optional<PenHit> ControlClient::Pen(int x, int y, PenAction action) {
    FrameWriter frame(FrameType::ControlPen);
    frame.I32(x).I32(y).U8(uint8_t(action));
    auto answer = Call(frame);
    if (!answer) {
        return std::nullopt;
    }
    FrameReader reader(answer->body);
    PenHit hit;
    // When no window lies under the pen, the server sends a default answer: hit false, handle 0
    // and an empty class name.
    hit.hit = reader.Bool();
    hit.hwnd = reader.U64();
    hit.className = reader.Text();
    if (!reader.Done()) {
        return std::nullopt;
    }
    return hit;
}

std::optional<ControlStatus> ControlClient::McuReport(uint32_t parameter, uint32_t value) {
    FrameWriter frame(FrameType::ControlMcuReport);
    frame.U32(parameter).U32(value);
    return StatusCall(frame);
}

std::optional<ControlStatus> ControlClient::McuSet(uint32_t parameter, uint32_t value) {
    FrameWriter frame(FrameType::ControlMcuSet);
    frame.U32(parameter).U32(value);
    return StatusCall(frame);
}

std::optional<std::vector<std::string>> ControlClient::McuLog() {
    FrameWriter frame(FrameType::ControlMcuLog);
    auto answer = Call(frame);
    if (!answer) {
        return std::nullopt;
    }
    FrameReader reader(answer->body);
    // The status flag and message come first and are passed over, so the note that older lines
    // were dropped does not reach the caller. Only the lines are returned.
    reader.Bool();
    reader.Utf8(kMaxFrameBytes);
    const uint32_t count = reader.U32();
    std::vector<std::string> lines;
    // The loop stops as soon as the reader fails. A large count carried by a short body therefore
    // ends early, and Done then rejects the reply.
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        lines.push_back(reader.Utf8(kMaxFrameBytes));
    }
    if (!reader.Done()) {
        return std::nullopt;
    }
    return lines;
}

std::optional<ControlStatus> ControlClient::UsbInsert(const std::string& directory) {
    FrameWriter frame(FrameType::ControlUsbInsert);
    frame.Utf8(directory);
    auto answer = Call(frame);
    if (!answer) {
        return std::nullopt;
    }
    FrameReader reader(answer->body);
    ControlStatus status;
    status.ok = reader.Bool();
    status.message = reader.Utf8(kMaxFrameBytes);
    const uint32_t count = reader.U32();
    // The notes are read the same way as the log lines, stopping once the reader fails.
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        status.notes.push_back(reader.Utf8(kMaxFrameBytes));
    }
    if (!reader.Done()) {
        return std::nullopt;
    }
    return status;
}

std::optional<ControlStatus> ControlClient::UsbRemove() {
    FrameWriter frame(FrameType::ControlUsbRemove);
    return StatusCall(frame);
}

std::optional<platform::Surface> ControlClient::Screenshot() {
    FrameWriter frame(FrameType::ControlScreenshot);
    auto answer = Call(frame);
    if (!answer) {
        return std::nullopt;
    }
    FrameReader reader(answer->body);
    const bool ok = reader.Bool();
    reader.Utf8(kMaxFrameBytes);
    // A failed screenshot carries only the status, without a size or a descriptor, so nothing more
    // is read.
    if (!ok) {
        return std::nullopt;
    }
    const int width = reader.I32();
    const int height = reader.I32();
    // The pixels arrive as exactly one descriptor for shared memory, whose size is given by the
    // width and height just read.
    if (!reader.Done() || answer->fds.size() != 1) {
        return std::nullopt;
    }
    auto shared = MapSharedSurface(answer->fds[0].Get(), width, height);
    if (!shared) {
        return std::nullopt;
    }
    return platform::Surface(*shared); // a copy of its own, the mapping goes
}

std::optional<std::vector<WindowRow>> ControlClient::Windows() {
    FrameWriter frame(FrameType::ControlWindows);
    auto answer = Call(frame);
    if (!answer) {
        return std::nullopt;
    }
    FrameReader reader(answer->body);
    const uint32_t count = reader.U32();
    std::vector<WindowRow> rows;
    // The fields are read in the order the server writes a row: handle, class, title, tag, pid,
    // rectangle, then the three flags. The rows come topmost first.
    for (uint32_t i = 0; i < count && reader.Ok(); ++i) {
        WindowRow row;
        row.hwnd = reader.U64();
        row.className = reader.Text();
        row.title = reader.Text();
        row.tag = reader.U32();
        row.pid = reader.I32();
        row.rect = reader.RectField();
        row.visible = reader.Bool();
        row.topmost = reader.Bool();
        row.shaped = reader.Bool();
        rows.push_back(std::move(row));
    }
    if (!reader.Done()) {
        return std::nullopt;
    }
    return rows;
}

std::optional<ControlStatus> ControlClient::Post(const std::u16string& className, uint32_t message,
                                                 const std::u16string& registeredName,
                                                 uint64_t wParam, int64_t lParam) {
    FrameWriter frame(FrameType::ControlPost);
    // When registeredName is not empty, the server posts the number registered for that name
    // instead of message.
    frame.Text(className).U32(message).Text(registeredName).U64(wParam).I64(lParam);
    return StatusCall(frame);
}

std::optional<ControlStatus> ControlClient::PowerCycle() {
    FrameWriter frame(FrameType::ControlPowerCycle);
    return StatusCall(frame);
}

} // namespace headunit
