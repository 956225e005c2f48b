// The display server: one process that owns the 800 x 480 screen. It accepts clients on a Unix
// socket in the private runtime folder, keeps the table of their top-level windows, routes posts
// between them and connects them for sends (call channels), hands out registered message numbers,
// composes the screen, delivers pen input, and runs the MCU device and the USB disk. One thread
// runs it all; it never waits for a client.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headunit/server/client_session.h"
#include "headunit/server/mcu_service.h"
#include "headunit/server/power_cycle.h"
#include "headunit/server/usb_change.h"
#include "headunit/server/usb_disk.h"
#include "platform/display_protocol.h"
#include "platform/message_registry.h"
#include "platform/window_stack.h"

namespace headunit {

namespace frames = platform::display::frames;
using platform::PenTarget;
using platform::Rect;
using platform::Region;
using platform::StackedWindow;
using platform::WindowStack;

// Programs the server keeps at once, and control commands beside them: a control connection
// never takes a program's place. Connections beyond both together (not yet greeted ones too) are
// refused at once; a greeting beyond its role's places is refused with a reason.
inline constexpr size_t kMaxPrograms = 128;
inline constexpr size_t kMaxControlConnections = 16;
inline constexpr size_t kMaxConnections = kMaxPrograms + kMaxControlConnections;

struct ServerOptions {
    std::string socketPath;
    std::string rootHost; // the device root's host folder
};

class DisplayServer {
public:
    explicit DisplayServer(ServerOptions options);
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    // Starts listening; false with a reason when it cannot.
    bool Listen(std::string& error);

    // One turn: waits up to timeoutMs (-1: until something happens) for clients or a stop
    // request, then handles everything that came. No exception leaves it: a request that cannot
    // be served drops its client, never the server.
    void Turn(int timeoutMs);
    // Safe from a signal handler: the current or next turn returns and Stopping() answers true.
    void RequestStop();
    // Safe from a signal handler: the current or next turn returns (a launched program ended).
    void Wake();
    bool Stopping() const;

    // What a person does at the head unit.
    std::optional<PenTarget> Pen(int x, int y, bool down);
    // "WM_MCU_GET_MODE" (parameter, value) to Corvina's window; false when there is none.
    bool ReportMcu(uint32_t parameter, uint32_t value);
    UsbResult InsertUsb(const std::string& sourceDir);
    UsbResult RemoveUsb();
    // Mounts a FAT image as the disk and announces it, waiting for the mount: for the server's
    // start, before it serves anyone (later inserts go in steps of its turns).
    UsbResult InsertUsbImage(const std::string& image, bool readOnly);
    // The server's own helper processes (the image disk's fusefat): not programs of the head
    // unit; the server reaps and ends them itself, the image unmounted cleanly first.
    std::vector<pid_t> HelperProcesses() const;

    // Composes what is damaged. What changed stays noted for the window front end until it
    // takes it, so that a screenshot composed in between hides no change from the window.
    void Compose();
    // Composes, and hands over every area that changed since the last call.
    Region TakeChanged();
    const platform::Surface& Screen() const { return windows_.Screen(); }
    const WindowStack& Windows() const { return windows_; }

private:
    using Frame = platform::display::FrameType;

    void TakeTurn(int timeoutMs);
    void Accept();
    void RefuseForWantOfDescriptors();
    // The poll timeout of a turn: at most timeoutMs, and no later than the next deadline of a
    // client (a greeting not yet come, a farewell not yet taken).
    int WaitFor(int timeoutMs) const;
    // Sends what waits for a client and reads what it sent; a request that cannot be served
    // for want of the host's resources drops its client, never the server.
    void Serve(ClientSession& client, short events);
    void ReadFrom(ClientSession& client);
    // False when the frame is malformed: the client is then dropped.
    bool Handle(ClientSession& client, const platform::display::FrameHeader& header,
                std::span<const uint8_t> body, std::vector<UniqueFd>& fds);
    // Decodes a frame of type F and hands it to its handler (with the packet's descriptors when
    // the frame carries one); false when it does not decode or comes with a stray descriptor.
    template <class F>
    bool Take(ClientSession& client, uint32_t request, std::span<const uint8_t> body,
              std::vector<UniqueFd>& fds);

    // One handler per frame of the frame table's requests (platform/display_protocol.h), which
    // Handle dispatches after the role check: false when the frame breaks the protocol. A handler
    // answers with Reply (nothing when the request is 0).
    bool On(ClientSession& client, uint32_t request, const frames::Hello& frame);
    bool On(ClientSession& client, uint32_t request, const frames::TopLevelCreated& frame,
            std::vector<UniqueFd>& fds);
    bool On(ClientSession& client, uint32_t request, const frames::TopLevelChanged& frame,
            std::vector<UniqueFd>& fds);
    bool On(ClientSession& client, uint32_t request, const frames::TopLevelDestroyed& frame);
    bool On(ClientSession& client, uint32_t request, const frames::SurfaceDamaged& frame);
    bool On(ClientSession& client, uint32_t request, const frames::Restack& frame);
    bool On(ClientSession& client, uint32_t request, const frames::FindWindow& frame);
    bool On(ClientSession& client, uint32_t request, const frames::QueryWindow& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ShowWindow& frame);
    bool On(ClientSession& client, uint32_t request, const frames::Post& frame);
    bool On(ClientSession& client, uint32_t request, const frames::OpenChannel& frame);
    bool On(ClientSession& client, uint32_t request, const frames::RegisterMessage& frame);
    bool On(ClientSession& client, uint32_t request, const frames::CapturePen& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ReleasePen& frame);
    bool On(ClientSession& client, uint32_t request, const frames::PostsTaken& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ChannelClosed& frame);
    bool On(ClientSession& client, uint32_t request, const frames::OpenDevice& frame);
    bool On(ClientSession& client, uint32_t request, const frames::DeviceControl& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ListWindows& frame);
    // The control command's requests (control_requests.cpp).
    bool On(ClientSession& client, uint32_t request, const frames::ControlPen& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlMcuReport& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlMcuSet& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlMcuLog& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlUsbInsert& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlUsbRemove& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlScreenshot& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlWindows& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlPost& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlPowerCycle& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlUsbInsertImage& frame);
    bool On(ClientSession& client, uint32_t request, const frames::ControlUsbPull& frame);

    // The record of a window of the client from its frame, with the surface mapped when one came;
    // nothing when the frame breaks the protocol.
    std::optional<StackedWindow> WindowRecord(ClientSession& client, const frames::TopLevel& frame,
                                              std::vector<UniqueFd>& fds);
    // The bounds of window surfaces (of `bytes`, in place of one of `replaced`): whether it fits,
    // and counting it.
    bool SurfaceFits(const ClientSession& client, size_t bytes, size_t replaced);
    void CountSurface(ClientSession& client, size_t bytes, size_t replaced);
    // The owner of another client's window; null for the client's own window, or none.
    ClientSession* OtherOwner(ClientSession& client, const StackedWindow* window);

    // The client goes (its windows at once); a reason is sent to it as its last frame.
    void Drop(ClientSession& client, const std::string& reason);
    // Drops the silent newcomers and forgets the clients that have gone.
    void Sweep(ClientSession::Clock::time_point polled);

    ClientSession* ClientById(uint32_t id);
    ClientSession* ProgramByTag(uint32_t tag);
    // The window table, topmost first, as far as one frame holds it; without the windows of the
    // program with the tag skipOwner (0: none skipped).
    std::vector<frames::WindowRow> WindowRows(uint32_t skipOwner);
    // Queues a client's own answer; a client that lets its answers pile up is dropped.
    void QueueTo(ClientSession& client, std::vector<uint8_t> packet, UniqueFd fd = {});
    // Queues a frame another client or the person at the head unit causes; false when the
    // client takes no more now (the cause's call fails; the client stays).
    bool QueueFromOther(ClientSession& client, std::vector<uint8_t> packet, UniqueFd fd = {});
    // The answer to a request, unless the client asked for none (request 0).
    template <class Answer>
    void Reply(ClientSession& client, uint32_t request, const Answer& answer, UniqueFd fd = {}) {
        if (request != 0) {
            QueueTo(client, platform::display::Encode(answer, request), std::move(fd));
        }
    }
    platform::display::PostStatus PostTo(uint64_t hwnd, uint32_t message, uint64_t wParam,
                                         int64_t lParam);
    bool PostToCorvina(const char16_t* registeredName, uint32_t wParam, int64_t lParam);
    // The number of a registered message for a client (0: none, or the client has added as many
    // names as it may).
    uint32_t RegisterFor(ClientSession& client, std::u16string_view name);
    // The power cycle (power_cycle.cpp): begun by the control command, advanced at each turn.
    void StartPowerCycle(ClientSession& client, uint32_t request);
    void AdvancePowerCycle();
    // The image disk's changes (usb_change.cpp): begun by the control command, advanced at each
    // turn, answered when done.
    // withNotes: asked as a plain insert, answered as one.
    void StartImageInsert(ClientSession& client, uint32_t request, const std::string& image,
                          bool readOnly, bool withNotes);
    void ReplyUsb(ClientSession& client, uint32_t request, bool withNotes,
                  const frames::Status& status);
    void StartImageRemoval(ClientSession& client, uint32_t request);
    // A folder copied in off the server's thread; answered with the notes once it is in place.
    void StartCopyInsert(ClientSession& client, uint32_t request, const std::string& folder);
    void FinishUsbCopy(UsbResult result);
    void StartPull(ClientSession& client, uint32_t request, std::chrono::milliseconds delay);
    void AdvanceUsbChange();
    void FinishUsbChange(bool ok, const std::string& message);
    // Where fusefat's own words go: beside the socket, in the runtime folder.
    std::string FusefatLog() const;

    ServerOptions options_;
    UniqueFd listen_;
    UniqueFd wake_;
    UniqueFd reserve_; // given up to accept a connection when no other descriptor is left
    int descriptorLimit_ = INT_MAX; // the process's, read once it listens
    ClientSession::Clock::time_point acceptPausedUntil_{};
    std::atomic<bool> stopping_ = false;

    // Why the frame being handled is refused, when a handler knows better than "malformed".
    std::string refusal_;

    std::map<uint32_t, std::unique_ptr<ClientSession>> clients_; // by connection id
    std::map<uint32_t, uint32_t> programs_;                      // process tag -> connection id
    size_t controls_ = 0; // greeted control connections not dropped
    uint32_t nextClientId_ = 1;
    uint32_t nextTag_ = 2;
    uint32_t nextChannel_ = 1;

    WindowStack windows_;
    uint64_t foreground_ = 0; // the window the pen last went down on, which alone may capture it
    size_t surfaceBytes_ = 0; // of every window's surface
    Region notShown_;         // composed changes the window front end has not yet taken
    platform::MessageRegistry registered_;
    McuService mcu_;
    UsbDisk usb_;
    std::optional<UsbChange> usbChange_;
    std::optional<PowerCycle> powerCycle_;
};

} // namespace headunit
