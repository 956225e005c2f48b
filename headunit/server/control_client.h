// The control command's side of the display server: one connection, one request at a time. The
// headunit command and the tests drive the head unit through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_protocol.h"
#include "platform/display_socket.h"
#include "platform/region.h"
#include "platform/surface.h"

namespace headunit {

struct ControlStatus {
    bool ok = false;
    std::string message;
    std::vector<std::string> notes; // warnings beside a result (what a USB insert left out)
};

struct PenHit {
    bool hit = false;
    uint64_t hwnd = 0;
    std::u16string className;
};

struct WindowRow {
    uint64_t hwnd = 0;
    std::u16string className;
    std::u16string title;
    uint32_t tag = 0; // the owner's process tag
    int pid = 0;      // the owner's process id
    platform::Rect rect;
    bool visible = false;
    bool topmost = false;
    bool shaped = false;
};

enum class PenAction : uint8_t { Up = 0, Down = 1, Tap = 2 };

class ControlClient {
public:
    // Connects to the server at socketPath; nothing, with a reason, when none answers.
    static std::optional<ControlClient> Connect(const std::string& socketPath, std::string& error);

    // Each answers nothing when the server has gone.
    std::optional<PenHit> Pen(int x, int y, PenAction action);
    std::optional<ControlStatus> McuReport(uint32_t parameter, uint32_t value);
    std::optional<ControlStatus> McuSet(uint32_t parameter, uint32_t value);
    std::optional<std::vector<std::string>> McuLog();
    std::optional<ControlStatus> UsbInsert(const std::string& directory);
    std::optional<ControlStatus> UsbRemove();
    std::optional<platform::Surface> Screenshot();
    std::optional<std::vector<WindowRow>> Windows();
    // Posts a message to the topmost window of a class: a number, or with registeredName the
    // number that name is registered with on this head unit.
    std::optional<ControlStatus> Post(const std::u16string& className, uint32_t message,
                                      const std::u16string& registeredName, uint64_t wParam,
                                      int64_t lParam);
    // Answers when power is back, after some seconds at most.
    std::optional<ControlStatus> PowerCycle();

private:
    struct Answer {
        std::vector<uint8_t> body;
        std::vector<platform::display::UniqueFd> fds;
    };
    explicit ControlClient(platform::display::PacketSocket socket) : socket_(std::move(socket)) {}
    std::optional<Answer> Call(platform::display::FrameWriter& frame);
    std::optional<ControlStatus> StatusCall(platform::display::FrameWriter& frame);

    platform::display::PacketSocket socket_;
    uint32_t nextRequest_ = 1;
};

} // namespace headunit
