// The control command's requests to the display server: pen, keys and MCU reports, the MCU's
// values and log, the USB disk, the screen, the window table, posts of the interface's messages
// and the power cycle.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "headunit/server/display_server.h"
#include "headunit/server/printable.h"
#include "platform/shared_pixels.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace headunit {

using namespace platform::display;

namespace {

// Names in the window list are cut to this many units, so that more rows fit a frame.
constexpr size_t kListedUnits = 128;

} // namespace

// An action beyond Tap breaks the protocol, and returning false drops the client. A Tap is a down
// followed by an up at the same point.
bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ControlPen& frame) {
    if (frame.action > PenAction::Tap) {
        return false;
    }
    std::optional<PenTarget> target;
    if (frame.action == PenAction::Tap) {
        // The answer reports the window hit by the down. The result of the up is discarded.
        target = Pen(frame.x, frame.y, true);
        Pen(frame.x, frame.y, false);
    } else {
        target = Pen(frame.x, frame.y, frame.action == PenAction::Down);
    }
    // The handle is looked up again in the window table to get its class name. If no window is
    // found, the default answer is sent, with hit false.
    const StackedWindow* hit = target ? windows_.Find(target->hwnd) : nullptr;
    frames::ControlPen::Answer answer;
    if (hit != nullptr) {
        answer = {true, hit->hwnd, hit->className};
    }
    Reply(client, request, answer);
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request,
                       const frames::ControlMcuReport& frame) {
    // The status is true only when the report was delivered to the Corvina window.
    const bool delivered = ReportMcu(frame.parameter, frame.value);
    Reply(client, request,
          frames::Status::Of(delivered, delivered ? "reported"
                                                  : "no window of class " +
                                                        platform::Utf16ToUtf8(CLASS_CORVINA) +
                                                        " to report to"));
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request,
                       const frames::ControlMcuSet& frame) {
    // A value above 255 gets a failed status, and the client stays connected, because returning
    // true keeps the connection.
    if (frame.value > 0xFF) {
        Reply(client, request, frames::Status::Of(false, "a value is one byte (0 to 255)"));
        return true;
    }
    mcu_.SetValue(frame.parameter, uint8_t(frame.value));
    Reply(client, request, frames::Status::Of(true, "set"));
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ControlMcuLog&) {
    // The newest lines that fit one frame.
    const auto& log = mcu_.Log();
    // The walk goes back from the newest line, counting each line as its size plus 8 bytes, and
    // stops before the total would reach kMaxFrameBytes - 1024. For example, with three 10-byte
    // lines and room for 40 bytes: 18 fits, then 36 fits, but 54 does not, so first becomes 1 and
    // the oldest line is left out.
    size_t first = log.size();
    size_t bytes = 0;
    while (first > 0 && bytes + log[first - 1].size() + 8 < kMaxFrameBytes - 1024) {
        --first;
        bytes += log[first].size() + 8;
    }
    frames::ControlMcuLog::Answer answer;
    // The message is empty when first reaches 0, meaning the whole log fit into the frame.
    answer.status = frames::Status::Of(true, first == 0 ? "" : "older lines dropped");
    answer.lines.assign(log.begin() + ptrdiff_t(first), log.end());
    Reply(client, request, answer);
    return true;
}

namespace {

constexpr const char* kUsbBusy = "a change of the USB disk is under way; try again when it is done";

} // namespace

bool DisplayServer::On(ClientSession& client, uint32_t request,
                       const frames::ControlUsbInsert& frame) {
    // While a change of the disk is under way, each request to change the USB disk answers busy
    // and changes nothing.
    if (usbChange_) {
        Reply(client, request,
              frames::ControlUsbInsert::Answer{frames::Status::Of(false, kUsbBusy), {}});
        return true;
    }
    // This case needs an empty directory, no disk in, no image mounted and a remembered image.
    if (frame.directory.empty() && !usb_.Image() && !usb_.Present() && !usb_.LastImage().empty()) {
        // The disk removed before was an image: the same stick goes back in.
        StartImageInsert(client, request, usb_.LastImage(), usb_.LastImageReadOnly(), true);
        return true;
    }
    // StartCopyInsert receives the client and the request number, and this handler sends no reply
    // itself.
    if (!frame.directory.empty() && !usb_.Image() && !usb_.Present()) {
        // A folder may take long to copy: off the server's thread, which serves on meanwhile.
        StartCopyInsert(client, request, frame.directory);
        return true;
    }
    // Every other case goes through InsertUsb and is answered in this same turn: an empty
    // directory without a remembered image, or a request while a disk is already in.
    const UsbResult result = InsertUsb(frame.directory);
    frames::ControlUsbInsert::Answer answer;
    answer.status = frames::Status::Of(result.ok, result.message);
    for (const std::string& note : result.notes) {
        // Each note is cut to kMaxMessageBytes bytes, so a long path cannot make the reply too
        // large.
        answer.notes.push_back(note.substr(0, frames::Status::kMaxMessageBytes));
    }
    Reply(client, request, answer);
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request,
                       const frames::ControlUsbInsertImage& frame) {
    if (usbChange_) {
        Reply(client, request, frames::Status::Of(false, kUsbBusy));
        return true;
    }
    StartImageInsert(client, request, frame.image, frame.readOnly, false);
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request,
                       const frames::ControlUsbPull& frame) {
    if (usbChange_) {
        Reply(client, request, frames::Status::Of(false, kUsbBusy));
        return true;
    }
    // A pull is accepted only while an image disk is mounted. A folder disk, or an image in any
    // other state, gets a failed status.
    if (usb_.Image() == nullptr || usb_.Image()->Current() != FatImageMount::State::Mounted) {
        Reply(client, request,
              frames::Status::Of(false, "usb pull needs an image disk (headunit serve "
                                        "--disk-image or usb insert --image); a folder disk is "
                                        "removed with usb remove"));
        return true;
    }
    // A delay above kMaxDelayMs is refused with a failed status, and the connection stays open.
    if (frame.delayMs > frames::ControlUsbPull::kMaxDelayMs) {
        Reply(client, request,
              frames::Status::Of(false, "the delay is at most " +
                                            std::to_string(frames::ControlUsbPull::kMaxDelayMs) +
                                            " ms"));
        return true;
    }
    StartPull(client, request, std::chrono::milliseconds(frame.delayMs));
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ControlUsbRemove&) {
    if (usbChange_) {
        Reply(client, request, frames::Status::Of(false, kUsbBusy));
        return true;
    }
    // An image disk is removed through StartImageRemoval, which receives the request to answer. A
    // folder disk is removed and answered at once.
    if (usb_.Image() != nullptr) {
        StartImageRemoval(client, request);
        return true;
    }
    const UsbResult result = RemoveUsb();
    Reply(client, request, frames::Status::Of(result.ok, result.message));
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ControlScreenshot&) {
    // Composing first brings the screen up to date with every change the programs have sent so
    // far.
    Compose();
    const platform::Surface& screen = Screen();
    UniqueFd fd;
    // The shared memory matches the screen's size, and fd receives its descriptor. If it cannot be
    // made, only the failed status is sent, and the client then answers nothing.
    auto copy = CreateSharedSurface(screen.Width(), screen.Height(), fd);
    frames::ControlScreenshot::Answer answer;
    if (!copy) {
        answer.status = frames::Status::Of(false, "cannot make shared memory for the screen");
        Reply(client, request, answer);
        return true;
    }
    std::memcpy(copy->Pixels().data(), screen.Pixels().data(), screen.Pixels().size_bytes());
    answer = {frames::Status::Of(true, ""), screen.Width(), screen.Height()};
    // The descriptor travels with the reply, which is the single descriptor the client expects.
    Reply(client, request, answer, std::move(fd));
    return true;
}

// Windows are listed from the top down, leaving out those of skipOwner (0 leaves out none). Each
// row's size is estimated, and the list stops at the first row that would take the total past
// kMaxFrameBytes. The total starts at 64 bytes.
std::vector<frames::WindowRow> DisplayServer::WindowRows(uint32_t skipOwner) {
    std::vector<frames::WindowRow> rows;
    size_t bytes = 64;
    for (const StackedWindow& w : windows_.TopFirst()) {
        if (skipOwner != 0 && w.owner == skipOwner) {
            continue;
        }
        // The estimate counts 8 bytes for the handle, 4 plus 2 per unit for each name (at most
        // kListedUnits units), 4 each for tag and pid, 16 for the rectangle and 3 for the flags. A
        // 5-unit class with a 10-unit title comes to 73 bytes.
        const size_t entry = 8 + 4 + 2 * std::min(w.className.size(), kListedUnits) + 4 +
                             2 * std::min(w.title.size(), kListedUnits) + 4 + 4 + 16 + 3;
        if (bytes + entry > kMaxFrameBytes) {
            break;
        }
        bytes += entry;
        // The pid is 0 when the tag no longer names a live program.
        const ClientSession* owner = ProgramByTag(w.owner);
        rows.push_back({w.hwnd, w.className.substr(0, kListedUnits),
                        w.title.substr(0, kListedUnits), w.owner,
                        owner != nullptr ? owner->Pid() : 0, w.rect, w.visible, w.topmost,
                        w.shape.has_value()});
    }
    return rows;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ControlWindows&) {
    // The control command passes 0 to WindowRows, so it sees every window, including those of
    // every program.
    Reply(client, request, frames::ControlWindows::Answer{WindowRows(0)});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ControlPost& frame) {
    // A registered name takes precedence over the number. Looking it up may register it, which
    // counts against the control client's own allowance of names.
    const uint32_t message =
        frame.registeredName.empty() ? frame.message : RegisterFor(client, frame.registeredName);
    // A result of 0 means the name had no number and could not be given one.
    if (message == 0 && !frame.registeredName.empty()) {
        Reply(
            client, request,
            frames::Status::Of(false, "no number for the registered name " +
                                          Printable(platform::Utf16ToUtf8(frame.registeredName))));
        return true;
    }
    // The window system's own messages may carry pointers, which mean nothing in another
    // process: only WM_CLOSE of them is part of the head unit's interface.
    if (message < WM_USER && message != WM_CLOSE) {
        Reply(client, request,
              frames::Status::Of(false, "message " + std::to_string(message) +
                                            " is one of the window system's, which may carry a "
                                            "pointer; only WM_CLOSE and messages from WM_USER "
                                            "(1024) on can be posted"));
        return true;
    }
    const std::string className = platform::Utf16ToUtf8(frame.className);
    const StackedWindow* target = windows_.FindWindow(frame.className, std::nullopt);
    if (target == nullptr) {
        Reply(client, request, frames::Status::Of(false, "no window of class " + className));
        return true;
    }
    char where[64];
    // The handle is printed as 16 hex digits, and the buffer holds that text with room to spare.
    std::snprintf(where, sizeof where, "window 0x%016" PRIx64, target->hwnd);
    const PostStatus status = PostTo(target->hwnd, message, frame.wParam, frame.lParam);
    const bool posted = status == PostStatus::Delivered;
    Reply(client, request,
          frames::Status::Of(
              posted, (posted ? "posted message " : "could not post message ") +
                          std::to_string(message) + " to " + where + " of class " + className +
                          (status == PostStatus::QueueFull ? " (its queue is full)" : "")));
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ControlPowerCycle&) {
    // Only one power cycle runs at a time. A second request is answered at once with a failed
    // status.
    if (powerCycle_) {
        Reply(client, request, frames::Status::Of(false, "a power cycle is under way"));
        return true;
    }
    // Answered when power is back (AdvancePowerCycle).
    StartPowerCycle(client, request);
    return true;
}

} // namespace headunit
