// The control command's requests to the display server: pen, keys and MCU reports, the MCU's
// values and log, the USB disk, the screen, the window table, posts of the interface's messages
// and the power cycle.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "headunit/server/display_server.h"
#include "platform/shared_pixels.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace headunit {

using namespace platform::display;

namespace {

constexpr size_t kMaxDirectoryBytes = 4096;

// Pen actions of a ControlPen frame.
enum class PenAction : uint8_t { Up = 0, Down = 1, Tap = 2 };

void Status(FrameWriter& frame, bool ok, std::string_view message) {
    frame.U8(ok ? 1 : 0).Utf8(message.substr(0, kMaxTextUnits));
}

} // namespace

bool DisplayServer::HandleControl(ClientSession& client, const FrameHeader& header,
                                  std::span<const uint8_t> body) {
    FrameReader reader(body);
    FrameWriter answer(Frame::Reply);
    switch (header.type) {
    case Frame::ControlPen: {
        const int x = reader.I32();
        const int y = reader.I32();
        const auto action = PenAction(reader.U8());
        if (!reader.Done() || action > PenAction::Tap) {
            return false;
        }
        std::optional<PenTarget> target;
        if (action == PenAction::Tap) {
            target = Pen(x, y, true);
            Pen(x, y, false);
        } else {
            target = Pen(x, y, action == PenAction::Down);
        }
        const StackedWindow* hit = target ? windows_.Find(target->hwnd) : nullptr;
        answer.U8(hit != nullptr ? 1 : 0).U64(hit != nullptr ? hit->hwnd : 0);
        answer.Text(hit != nullptr ? hit->className : std::u16string());
        break;
    }
    case Frame::ControlMcuReport: {
        const uint32_t parameter = reader.U32();
        const uint32_t value = reader.U32();
        if (!reader.Done()) {
            return false;
        }
        const bool delivered = ReportMcu(parameter, value);
        Status(answer, delivered,
               delivered ? "reported"
                         : "no window of class " + platform::Utf16ToUtf8(CLASS_CORVINA) + " to report to");
        break;
    }
    case Frame::ControlMcuSet: {
        const uint32_t parameter = reader.U32();
        const uint32_t value = reader.U32();
        if (!reader.Done()) {
            return false;
        }
        if (value > 0xFF) {
            Status(answer, false, "a value is one byte (0 to 255)");
            break;
        }
        mcu_.SetValue(parameter, uint8_t(value));
        Status(answer, true, "set");
        break;
    }
    case Frame::ControlMcuLog: {
        if (!reader.Done()) {
            return false;
        }
        // The newest lines that fit one frame.
        const auto& log = mcu_.Log();
        size_t first = log.size();
        size_t bytes = 0;
        while (first > 0 && bytes + log[first - 1].size() + 8 < kMaxFrameBytes - 1024) {
            --first;
            bytes += log[first].size() + 8;
        }
        Status(answer, true, first == 0 ? "" : "older lines dropped");
        answer.U32(uint32_t(log.size() - first));
        for (size_t i = first; i < log.size(); ++i) {
            answer.Utf8(log[i]);
        }
        break;
    }
    case Frame::ControlUsbInsert: {
        const std::string directory = reader.Utf8(kMaxDirectoryBytes);
        if (!reader.Done()) {
            return false;
        }
        const UsbResult result = InsertUsb(directory);
        Status(answer, result.ok, result.message);
        answer.U32(uint32_t(result.notes.size()));
        for (const std::string& note : result.notes) {
            answer.Utf8(std::string_view(note).substr(0, kMaxTextUnits));
        }
        break;
    }
    case Frame::ControlUsbRemove: {
        if (!reader.Done()) {
            return false;
        }
        const UsbResult result = RemoveUsb();
        Status(answer, result.ok, result.message);
        break;
    }
    case Frame::ControlScreenshot: {
        if (!reader.Done()) {
            return false;
        }
        Compose();
        const platform::Surface& screen = Screen();
        UniqueFd fd;
        auto copy = CreateSharedSurface(screen.Width(), screen.Height(), fd);
        if (!copy) {
            Status(answer, false, "cannot make shared memory for the screen");
            break;
        }
        std::memcpy(copy->Pixels().data(), screen.Pixels().data(), screen.Pixels().size_bytes());
        Status(answer, true, "");
        answer.I32(screen.Width()).I32(screen.Height());
        Reply(client, header.request, answer, std::move(fd));
        return true;
    }
    case Frame::ControlWindows: {
        if (!reader.Done()) {
            return false;
        }
        // As many windows as one frame holds, topmost first; names cut to kListedUnits.
        constexpr size_t kListedUnits = 128;
        const auto& windows = windows_.TopFirst();
        size_t count = 0;
        size_t bytes = 64;
        for (const StackedWindow& w : windows) {
            const size_t entry = 8 + 4 + 2 * std::min(w.className.size(), kListedUnits) + 4 +
                                 2 * std::min(w.title.size(), kListedUnits) + 4 + 4 + 16 + 3;
            if (bytes + entry > kMaxFrameBytes) {
                break;
            }
            bytes += entry;
            ++count;
        }
        answer.U32(uint32_t(count));
        for (size_t i = 0; i < count; ++i) {
            const StackedWindow& w = windows[i];
            const ClientSession* owner = ProgramByTag(w.owner);
            answer.U64(w.hwnd).Text(w.className.substr(0, kListedUnits));
            answer.Text(w.title.substr(0, kListedUnits));
            answer.U32(w.owner).I32(owner != nullptr ? owner->Pid() : 0).RectField(w.rect);
            answer.U8(w.visible ? 1 : 0).U8(w.topmost ? 1 : 0).U8(w.shape ? 1 : 0);
        }
        break;
    }
    case Frame::ControlPost: {
        const std::u16string className = reader.Text();
        uint32_t message = reader.U32();
        const std::u16string registeredName = reader.Text();
        const uint64_t wParam = reader.U64();
        const int64_t lParam = reader.I64();
        if (!reader.Done()) {
            return false;
        }
        if (!registeredName.empty()) {
            message = registered_.Register(registeredName);
        }
        // The window system's own messages may carry pointers, which mean nothing in another
        // process: only WM_CLOSE of them is part of the head unit's interface.
        if (message < WM_USER && message != WM_CLOSE) {
            Status(answer, false,
                   "message " + std::to_string(message) +
                       " is one of the window system's, which may carry a pointer; only WM_CLOSE "
                       "and messages from WM_USER (1024) on can be posted");
            break;
        }
        const StackedWindow* target = windows_.FindWindow(className, std::nullopt);
        if (target == nullptr) {
            Status(answer, false, "no window of class " + platform::Utf16ToUtf8(className));
            break;
        }
        const uint64_t hwnd = target->hwnd;
        char where[64];
        std::snprintf(where, sizeof where, "window 0x%016" PRIx64, hwnd);
        const PostStatus status = PostTo(hwnd, message, wParam, lParam);
        const bool posted = status == PostStatus::Delivered;
        Status(answer, posted,
               (posted ? "posted message " : "could not post message ") + std::to_string(message) +
                   " to " + where + " of class " + platform::Utf16ToUtf8(className) +
                   (status == PostStatus::QueueFull ? " (its queue is full)" : ""));
        break;
    }
    case Frame::ControlPowerCycle: {
        if (!reader.Done()) {
            return false;
        }
        if (powerCycle_) {
            Status(answer, false, "a power cycle is under way");
            break;
        }
        // Answered when power is back (AdvancePowerCycle).
        StartPowerCycle(client, header.request);
        return true;
    }
    default:
        return false;
    }
    Reply(client, header.request, answer);
    return true;
}

} // namespace headunit
