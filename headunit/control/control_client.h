// The control command's side of the display server: one connection, one request at a time. The
// headunit command, the tests and the benchmarks drive the head unit through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_protocol.h"
#include "platform/display_socket.h"
#include "platform/surface.h"

namespace headunit {

using platform::display::PenAction;
// The window the pen hit, if any.
using PenHit = platform::display::frames::ControlPen::Answer;
using WindowRow = platform::display::frames::WindowRow;

struct ControlStatus {
    bool ok = false;
    std::string message;
    std::vector<std::string> notes; // warnings beside a result (what a USB insert left out)
};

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
    // A FAT image (host path) as the disk; answers once it is mounted and announced.
    std::optional<ControlStatus> UsbInsertImage(const std::string& image, bool readOnly);
    // Pulls the image disk; its removal is announced delayMs later.
    std::optional<ControlStatus> UsbPull(uint32_t delayMs);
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
    struct Reply {
        std::vector<uint8_t> body;
        std::vector<platform::UniqueFd> fds;
    };
    explicit ControlClient(platform::display::PacketSocket socket) : socket_(std::move(socket)) {}
    // Sends one request and waits for its reply.
    std::optional<Reply> Call(std::vector<uint8_t> packet);
    // A request of display::frames and its answer; the reply's descriptors go to `fds`.
    template <class F>
    std::optional<typename F::Answer> Ask(const F& frame,
                                          std::vector<platform::UniqueFd>* fds = nullptr);
    template <class F> std::optional<ControlStatus> StatusOf(const F& frame);

    platform::display::PacketSocket socket_;
    uint32_t nextRequest_ = 1;
};

} // namespace headunit
