#include "headunit/server/display_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <exception>
#include <string>
#include <utility>

#include <windows.h>

#include "platform/pointer_messages.h"
#include "platform/screen.h"
#include "platform/shared_pixels.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace headunit {

using namespace platform::display;

namespace {

// Packets taken from one client in one turn, so that a busy client cannot starve the others.
constexpr int kPacketsPerTurn = 64;
// Connections taken (or refused) in one turn.
constexpr int kAcceptsPerTurn = 64;
// Windows and the bytes of their surfaces, of one client and in all: a client beyond its bound,
// or one whose window would take the head unit beyond its bound, is dropped. Each surface is a
// mapping of the server's, of which the host allows a process some 65,000; the head unit's
// programs have a handful of windows each, and a full screen is 1.5 MiB.
constexpr size_t kMaxWindowsPerClient = 256;
constexpr size_t kMaxWindows = 4096;
constexpr size_t kMaxSurfaceBytesPerClient = size_t(64) << 20;
constexpr size_t kMaxSurfaceBytes = size_t(512) << 20;
// Rectangles of shapes and damage that one client's frames may bring in one turn: region work is
// the dearest a frame causes, and a client that sends much of it waits for the next turn while the
// others are served.
constexpr size_t kRegionRectsPerTurn = 4096;
// A connection that has not greeted by then is closed, so that idle connections cannot hold the
// places of programs and of the control command.
constexpr auto kGreetingPatience = std::chrono::seconds(2);
// How long a dropped client's last frame (why) may wait for room in its socket.
constexpr auto kFarewellPatience = std::chrono::seconds(2);
// Call channels one caller may hold open to one program, and a program in all (its threads read
// 256 each; the head unit's programs have one or two threads that send, to a few windows).
constexpr size_t kMaxChannelsPerCaller = 16;
constexpr size_t kMaxChannelsPerProgram = 192;
// Names a client may add to the registered messages (the head unit's programs register two or
// three each).
constexpr size_t kMaxNamesPerClient = 256;
// How long the listening socket is not listened to when no descriptor is left to accept with.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// Descriptors kept free for the server's own work (a connection's pidfd, a screenshot's memory, a
// channel's pair, a file of the disk): a connection that would leave fewer is refused as one that
// finds none, so that connections alone never starve what the server does for its clients.
constexpr int kDescriptorHeadroom = 16;
constexpr const char* kNoDescriptorLeft = "the head unit has no descriptor left for a connection";
// Beyond this many rectangles the changes not yet shown are kept as their bounds.
constexpr size_t kMaxNotShownRects = 256;

bool WithTag(uint64_t hwnd, uint32_t tag) {
    return uint32_t(hwnd >> 32) == tag;
}

// The memory a surface maps: whole pages.
size_t SurfaceBytes(bool hasSurface, int width, int height) {
    constexpr size_t kPage = 4096;
    if (!hasSurface || width <= 0 || height <= 0) {
        return 0;
    }
    const size_t bytes = size_t(width) * size_t(height) * sizeof(platform::Pixel);
    return (bytes + kPage - 1) / kPage * kPage;
}

size_t SurfaceBytes(const StackedWindow* window) {
    return window != nullptr && window->surface
               ? SurfaceBytes(true, window->surface->Width(), window->surface->Height())
               : 0;
}

// The rectangles of a window's shape, for the region work a change of it causes.
size_t ShapeRects(const StackedWindow* window) {
    return window != nullptr && window->shape ? window->shape->Rects().size() : 0;
}

// Reads what a refused client has sent so far (its greeting): a socket closed with unread packets
// resets the connection before the client reads why it was refused.
void PassOverGreeting(PacketSocket& socket) {
    std::vector<uint8_t> packet;
    std::vector<UniqueFd> fds;
    for (int i = 0; i < 4; ++i) {
        if (socket.Receive(packet, fds, false) != IoResult::Done) {
            return;
        }
    }
}

} // namespace

DisplayServer::DisplayServer(ServerOptions options)
    : options_(std::move(options)), windows_(platform::kScreenWidth, platform::kScreenHeight),
      usb_(options_.rootHost) {}

DisplayServer::~DisplayServer() {
    if (listen_.Valid()) {
        unlink(options_.socketPath.c_str());
    }
    // The programs lose their display first and end, closing what they hold open on the disk,
    // so that an image disk can then be unmounted cleanly (~UsbDisk).
    clients_.clear();
}

bool DisplayServer::Listen(std::string& error) {
    wake_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_.Valid()) {
        error = "cannot make an event descriptor";
        return false;
    }
    listen_ = ListenDisplay(options_.socketPath, error);
    reserve_.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < rlim_t(INT_MAX)) {
        descriptorLimit_ = int(limit.rlim_cur);
    }
    return listen_.Valid();
}

void DisplayServer::RequestStop() {
    stopping_ = true;
    Wake();
}

void DisplayServer::Wake() {
    const uint64_t one = 1;
    if (wake_.Valid()) {
        [[maybe_unused]] auto written = write(wake_.Get(), &one, sizeof one);
    }
}

bool DisplayServer::Stopping() const {
    return stopping_;
}

ClientSession* DisplayServer::ClientById(uint32_t id) {
    auto it = clients_.find(id);
    return it == clients_.end() || it->second->dropped ? nullptr : it->second.get();
}

ClientSession* DisplayServer::ProgramByTag(uint32_t tag) {
    auto it = programs_.find(tag);
    return it == programs_.end() ? nullptr : ClientById(it->second);
}

void DisplayServer::QueueTo(ClientSession& client, std::vector<uint8_t> packet, UniqueFd fd) {
    if (client.dropped) {
        return;
    }
    if (!client.Queue(std::move(packet), std::move(fd), ClientSession::Cause::Own)) {
        Drop(client, "it let its answers pile up unread (at most " +
                         std::to_string(ClientSession::kMaxOwnPackets) + " answers, " +
                         std::to_string(ClientSession::kMaxOwnBytes >> 20) + " MiB or " +
                         std::to_string(ClientSession::kMaxOwnDescriptors) +
                         " descriptors wait for a client)");
    }
}

bool DisplayServer::QueueFromOther(ClientSession& client, std::vector<uint8_t> packet,
                                   UniqueFd fd) {
    return client.Queue(std::move(packet), std::move(fd), ClientSession::Cause::Other);
}

void DisplayServer::Turn(int timeoutMs) {
    // A client whose request cannot be served is dropped (Serve); whatever else fails for want
    // of the host's resources loses this turn only, and the next one tries again.
    try {
        TakeTurn(timeoutMs);
    } catch (const std::exception&) {
        Wake(); // so that the next turn does not wait for what this one left unread
    }
}

void DisplayServer::TakeTurn(int timeoutMs) {
    if (powerCycle_) {
        // A power cycle moves on by time as well as by what clients do.
        constexpr int kPowerCycleStepMs = 10;
        timeoutMs = timeoutMs < 0 ? kPowerCycleStepMs : std::min(timeoutMs, kPowerCycleStepMs);
        AdvancePowerCycle();
    }
    if (usbChange_) {
        // So does a change of the image disk (a mount coming up, a pulled stick's announcement).
        constexpr int kUsbChangeStepMs = 10;
        timeoutMs = timeoutMs < 0 ? kUsbChangeStepMs : std::min(timeoutMs, kUsbChangeStepMs);
        AdvanceUsbChange();
    }
    std::vector<pollfd> fds;
    std::vector<uint32_t> ids;
    fds.push_back({wake_.Get(), POLLIN, 0});
    const bool listening = ClientSession::Clock::now() >= acceptPausedUntil_;
    fds.push_back({listening ? listen_.Get() : -1, POLLIN, 0});
    for (auto& [id, client] : clients_) {
        const short events = short(POLLIN | (client->WantsWrite() ? POLLOUT : 0));
        fds.push_back({client->Fd(), events, 0});
        ids.push_back(id);
    }
    const int ready = poll(fds.data(), fds.size(), WaitFor(timeoutMs));
    const auto polled = ClientSession::Clock::now();
    if (ready <= 0) {
        Sweep(polled);
        return;
    }
    if ((fds[0].revents & POLLIN) != 0) {
        uint64_t count;
        [[maybe_unused]] auto got = read(wake_.Get(), &count, sizeof count);
    }
    if ((fds[1].revents & POLLIN) != 0) {
        try {
            Accept();
        } catch (const std::exception&) {
            // A connection that cannot be taken for want of memory is closed; the next waits.
        }
    }
    // Programs first: pen input from the control command then meets every change (a capture, a
    // window shown) that the programs had already sent when it came.
    for (const bool programs : {true, false}) {
        for (size_t i = 0; i < ids.size(); ++i) {
            const short events = fds[i + 2].revents;
            auto it = clients_.find(ids[i]);
            if (it == clients_.end() || events == 0) {
                continue;
            }
            ClientSession& client = *it->second;
            if ((client.ClientRole() == Role::Program && client.Greeted()) == programs) {
                Serve(client, events);
            }
        }
    }
    Sweep(polled);
}

void DisplayServer::Serve(ClientSession& client, short events) {
    // What a client asks for may fail for want of memory or another resource of the host: that
    // fails the client, never the server.
    try {
        if ((events & POLLOUT) != 0 && !client.Flush()) {
            Drop(client, "");
            return;
        }
        if ((events & (POLLIN | POLLHUP | POLLERR)) == 0) {
            return;
        }
        if (client.dropped) {
            client.Drain(); // it reads why it was dropped, then closes its end
        } else {
            ReadFrom(client);
        }
    } catch (const std::exception& error) {
        Drop(client, std::string("the head unit could not serve it: ") + error.what());
    }
}

int DisplayServer::WaitFor(int timeoutMs) const {
    const auto now = ClientSession::Clock::now();
    std::optional<ClientSession::Clock::time_point> next;
    for (const auto& [id, client] : clients_) {
        std::optional<ClientSession::Clock::time_point> deadline;
        if (client->dropped) {
            deadline = client->FarewellDeadline();
        } else if (!client->Greeted()) {
            deadline = client->Accepted() + kGreetingPatience;
        }
        if (deadline && (!next || *deadline < *next)) {
            next = deadline;
        }
    }
    if (now < acceptPausedUntil_ && (!next || acceptPausedUntil_ < *next)) {
        next = acceptPausedUntil_;
    }
    if (!next) {
        return timeoutMs;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*next - now).count() + 1;
    const int untilNext = int(std::clamp<int64_t>(left, 0, 60000));
    return timeoutMs < 0 ? untilNext : std::min(timeoutMs, untilNext);
}

// Out of descriptors, a connection waiting to be accepted would leave the listening socket
// readable, and every poll would return at once for it: the server would spin without serving
// anyone. The descriptor kept in reserve is given up for a moment to accept it and tell it why it
// is refused; without one, the socket is not listened to for a while.
void DisplayServer::RefuseForWantOfDescriptors() {
    if (!reserve_.Valid()) {
        acceptPausedUntil_ = ClientSession::Clock::now() + kAcceptPause;
        return;
    }
    reserve_.Reset();
    {
        PacketSocket socket(
            UniqueFd(accept4(listen_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)));
        if (socket.Valid()) {
            socket.Send(Encode(frames::Farewell{kNoDescriptorLeft}), {}, false);
            PassOverGreeting(socket);
        }
    }
    reserve_.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
}

void DisplayServer::Accept() {
    // A bounded number per turn; the rest wait for the next.
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        UniqueFd fd(accept4(listen_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.Valid()) {
            if (errno != EMFILE && errno != ENFILE) {
                return;
            }
            RefuseForWantOfDescriptors();
            if (!reserve_.Valid()) {
                return;
            }
            continue;
        }
        PacketSocket socket(std::move(fd));
        // Only this user's programs may draw on the screen and read other programs' messages.
        if (socket.PeerUid() != getuid()) {
            continue;
        }
        // Descriptors are numbered lowest first: this one's number tells how few are left.
        if (socket.Fd() >= descriptorLimit_ - kDescriptorHeadroom) {
            socket.Send(Encode(frames::Farewell{kNoDescriptorLeft}), {}, false);
            PassOverGreeting(socket);
            continue;
        }
        if (clients_.size() >= kMaxConnections) {
            // Refused at once, saying why; nothing of it is kept.
            const frames::Farewell farewell{"the head unit takes at most " +
                                            std::to_string(kMaxConnections) +
                                            " connections at once"};
            socket.Send(Encode(farewell), {}, false);
            PassOverGreeting(socket);
            continue;
        }
        PeerProcess process = PeerProcess::Of(socket);
        const uint32_t id = nextClientId_++;
        clients_.emplace(
            id, std::make_unique<ClientSession>(std::move(socket), id, std::move(process)));
    }
}

void DisplayServer::ReadFrom(ClientSession& client) {
    std::vector<uint8_t> packet;
    std::vector<UniqueFd> fds;
    client.regionRects = 0;
    for (int i = 0;
         i < kPacketsPerTurn && !client.dropped && client.regionRects < kRegionRectsPerTurn; ++i) {
        const IoResult result = client.Receive(packet, fds);
        if (result == IoResult::WouldBlock) {
            return;
        }
        if (result == IoResult::Oversized) {
            Drop(client, "a packet beyond " + std::to_string(kMaxFrameBytes) +
                             " bytes or with more than one descriptor");
            return;
        }
        if (result != IoResult::Done) {
            Drop(client, ""); // gone
            return;
        }
        const auto header = ParseHeader(packet);
        if (!header) {
            Drop(client, "a frame whose header breaks the protocol");
            return;
        }
        refusal_.clear();
        if (!Handle(client, *header, BodyOf(packet), fds)) {
            Drop(client, !refusal_.empty()
                             ? refusal_
                             : "a frame of type " + std::to_string(uint16_t(header->type)) +
                                   " that breaks the protocol");
            return;
        }
    }
}

template <class F>
bool DisplayServer::Take(ClientSession& client, uint32_t request, std::span<const uint8_t> body,
                         std::vector<UniqueFd>& fds) {
    if constexpr (!kCarriesDescriptor<F>) {
        if (!fds.empty()) {
            return false; // descriptors come only with the frames that carry one
        }
    }
    const auto frame = Decode<F>(body);
    if (!frame) {
        return false;
    }
    if constexpr (kCarriesDescriptor<F>) {
        return On(client, request, *frame, fds);
    } else {
        return On(client, request, *frame);
    }
}

bool DisplayServer::Handle(ClientSession& client, const FrameHeader& header,
                           std::span<const uint8_t> body, std::vector<UniqueFd>& fds) {
    const uint32_t request = header.request;
    if (!client.Greeted()) {
        return header.type == Frame::Hello && Take<frames::Hello>(client, request, body, fds);
    }
    // The role is checked here, once for every frame: a program never acts as the control
    // command (taps, MCU reports, the USB disk, the power cycle), nor the control command as a
    // program.
    const bool program = client.ClientRole() == Role::Program;
    const bool programFrame = ProgramRequests::Contains(header.type);
    const bool controlFrame = ControlRequests::Contains(header.type);
    if ((program && controlFrame) || (!program && programFrame)) {
        refusal_ = "frame " + std::to_string(uint16_t(header.type)) +
                   (program ? " is the control command's, not a program's"
                            : " is a program's, not the control command's");
        return false;
    }
    const auto take = [&]<class F>() { return Take<F>(client, request, body, fds); };
    // Anything else (a second greeting, a frame only the server or a channel sends) breaks the
    // protocol.
    return program ? ProgramRequests::Visit(header.type, take)
                   : ControlRequests::Visit(header.type, take);
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::Hello& hello) {
    if (hello.magic != kMagic || hello.version != kVersion ||
        (hello.role != Role::Program && hello.role != Role::Control)) {
        return false;
    }
    if (hello.role == Role::Program && programs_.size() >= kMaxPrograms) {
        refusal_ = "the head unit takes at most " + std::to_string(kMaxPrograms) + " programs";
        return false;
    }
    if (hello.role == Role::Control && controls_ >= kMaxControlConnections) {
        refusal_ = "the head unit takes at most " + std::to_string(kMaxControlConnections) +
                   " control connections";
        return false;
    }
    controls_ += hello.role == Role::Control ? 1 : 0;
    uint32_t tag = 0;
    if (hello.role == Role::Program) {
        // Tags are never reused, so that no handle an ended program left behind ever names a
        // window of another; 32 bits of them last some 4 billion programs, at the connect-greet-
        // close rate of a hostile peer (12,600 a second) four days.
        if (nextTag_ == 0) {
            refusal_ = "every process tag of this run is taken";
            return false;
        }
        tag = nextTag_++; // after 0xFFFFFFFF it is 0: none left
        programs_[tag] = client.Id();
    }
    client.Greet(hello.role, tag);
    Reply(client, request, frames::Hello::Answer{kMagic, kVersion, tag});
    return true;
}

// A window of the client as it stands: its record, with the surface mapped when one came.
std::optional<StackedWindow> DisplayServer::WindowRecord(ClientSession& client,
                                                         const frames::TopLevel& frame,
                                                         std::vector<UniqueFd>& fds) {
    if (!WithTag(frame.hwnd, client.Tag()) || fds.size() != (frame.hasSurface ? 1u : 0u)) {
        return std::nullopt;
    }
    StackedWindow record;
    record.hwnd = frame.hwnd;
    record.owner = client.Tag();
    record.className = frame.className;
    record.title = frame.title;
    record.rect = frame.rect;
    record.visible = frame.visible;
    record.topmost = frame.topmost;
    record.shape = frame.shape;
    if (frame.hasSurface) {
        record.surface = MapSharedSurface(fds[0].Get(), frame.width, frame.height);
        if (!record.surface) {
            return std::nullopt; // not a sealed memfd of that size
        }
    }
    return record;
}

// Whether a window's surface of `bytes` (replacing one of `replaced`) fits the client's bounds
// and the head unit's; refusal_ says why not.
bool DisplayServer::SurfaceFits(const ClientSession& client, size_t bytes, size_t replaced) {
    if (client.surfaceBytes - replaced + bytes > kMaxSurfaceBytesPerClient) {
        refusal_ = "more than " + std::to_string(kMaxSurfaceBytesPerClient >> 20) +
                   " MiB of window surfaces";
        return false;
    }
    if (surfaceBytes_ - replaced + bytes > kMaxSurfaceBytes) {
        refusal_ = "the head unit holds no more window surfaces (" +
                   std::to_string(kMaxSurfaceBytes >> 20) + " MiB in all)";
        return false;
    }
    return true;
}

void DisplayServer::CountSurface(ClientSession& client, size_t bytes, size_t replaced) {
    client.surfaceBytes = client.surfaceBytes - replaced + bytes;
    surfaceBytes_ = surfaceBytes_ - replaced + bytes;
}

bool DisplayServer::On(ClientSession& client, uint32_t, const frames::TopLevelCreated& frame,
                       std::vector<UniqueFd>& fds) {
    // The bounds come before the surface is mapped: counted per client, never by a look over
    // every window, so that making a window costs the same however many there are.
    if (client.windows >= kMaxWindowsPerClient) {
        refusal_ = "more than " + std::to_string(kMaxWindowsPerClient) + " windows";
        return false;
    }
    if (windows_.Count() >= kMaxWindows) {
        refusal_ =
            "the head unit holds no more windows (" + std::to_string(kMaxWindows) + " in all)";
        return false;
    }
    const size_t bytes = SurfaceBytes(frame.hasSurface, frame.width, frame.height);
    if (!SurfaceFits(client, bytes, 0)) {
        return false;
    }
    auto record = WindowRecord(client, frame, fds);
    if (!record || !windows_.Create(std::move(*record))) {
        return false;
    }
    ++client.windows;
    CountSurface(client, bytes, 0);
    client.regionRects += 1 + (frame.shape ? frame.shape->Rects().size() : 0);
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t, const frames::TopLevelChanged& frame,
                       std::vector<UniqueFd>& fds) {
    const StackedWindow* before =
        WithTag(frame.hwnd, client.Tag()) ? windows_.Find(frame.hwnd) : nullptr;
    const size_t replaced = frame.hasSurface ? SurfaceBytes(before) : 0;
    const size_t bytes = SurfaceBytes(frame.hasSurface, frame.width, frame.height);
    if (before != nullptr && !SurfaceFits(client, bytes, replaced)) {
        return false;
    }
    client.regionRects += 1 + ShapeRects(before) + (frame.shape ? frame.shape->Rects().size() : 0);
    auto record = WindowRecord(client, frame, fds);
    if (!record) {
        return false;
    }
    if (windows_.Change(*record, frame.hasSurface)) {
        CountSurface(client, bytes, replaced);
    }
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t, const frames::TopLevelDestroyed& frame) {
    if (!WithTag(frame.hwnd, client.Tag())) {
        return false;
    }
    const StackedWindow* window = windows_.Find(frame.hwnd);
    const size_t bytes = SurfaceBytes(window);
    client.regionRects += 1 + ShapeRects(window);
    if (windows_.Destroy(frame.hwnd)) {
        --client.windows;
        CountSurface(client, 0, bytes);
    }
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t, const frames::SurfaceDamaged& frame) {
    if (!WithTag(frame.hwnd, client.Tag())) {
        return false;
    }
    client.regionRects += 1 + frame.area.Rects().size();
    windows_.SurfaceDamaged(frame.hwnd, frame.area);
    return true;
}

// The owner of another client's window, or null for the client's own (or none).
ClientSession* DisplayServer::OtherOwner(ClientSession& client, const StackedWindow* window) {
    return window != nullptr && window->owner != client.Tag() ? ProgramByTag(window->owner)
                                                              : nullptr;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::Restack& frame) {
    const StackedWindow* before = windows_.Find(frame.hwnd);
    client.regionRects += 1 + ShapeRects(before);
    const bool wasTopmost = before != nullptr && before->topmost;
    ClientSession* owner = OtherOwner(client, before);
    // Another program's window moves only when its owner can be told.
    const bool known = (owner == nullptr || owner->TakesFromOthers(false)) &&
                       windows_.Restack(frame.hwnd, frame.insertAfter);
    const StackedWindow* after = windows_.Find(frame.hwnd);
    if (known && owner != nullptr && after != nullptr && after->topmost != wasTopmost) {
        // The owner keeps its window's style in step with the band.
        QueueFromOther(*owner, Encode(frames::DeliverRestacked{frame.hwnd, after->topmost}));
    }
    Reply(client, request, frames::Restack::Answer{known});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::FindWindow& frame) {
    const StackedWindow* found = windows_.FindWindow(frame.className, frame.title, client.Tag());
    Reply(client, request, frames::FindWindow::Answer{found != nullptr ? found->hwnd : 0});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ListWindows&) {
    Reply(client, request, frames::ListWindows::Answer{WindowRows(client.Tag())});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::QueryWindow& frame) {
    const StackedWindow* found = windows_.Find(frame.hwnd);
    Reply(client, request,
          frames::QueryWindow::Answer{found != nullptr, found != nullptr && found->visible});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ShowWindow& frame) {
    const StackedWindow* found = windows_.Find(frame.hwnd);
    client.regionRects += 1 + ShapeRects(found);
    ClientSession* owner = OtherOwner(client, found);
    // Another program's window changes only when its owner can be told.
    if (found == nullptr || (owner != nullptr && !owner->TakesFromOthers(false))) {
        Reply(client, request, frames::ShowWindow::Answer{false, false});
        return true;
    }
    // The table changes at once, so the caller sees its own change; the owner's window manager
    // follows and confirms it.
    const bool show = frame.command != SW_HIDE && frame.command != SW_MINIMIZE;
    const bool was = windows_.SetVisible(frame.hwnd, show).value_or(false);
    if (owner != nullptr) {
        QueueFromOther(*owner, Encode(frames::DeliverShow{frame.hwnd, frame.command}));
    }
    Reply(client, request, frames::ShowWindow::Answer{true, was});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::Post& frame) {
    const PostStatus status = PostTo(frame.hwnd, frame.message, frame.wParam, frame.lParam);
    Reply(client, request, frames::Post::Answer{status});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::OpenChannel& frame) {
    // A socket pair between the caller and the window's program: sends and their answers go
    // straight through, read by the window's own thread.
    // Each caller may hold only so many channels open to one program, and a program only so many
    // in all: a flood from one caller fails its own opens, and the program's other peers keep
    // theirs (a thread of the program reads at most 256).
    const StackedWindow* window = windows_.Find(frame.hwnd);
    ClientSession* owner = window != nullptr ? ProgramByTag(window->owner) : nullptr;
    int pair[2];
    if (owner == nullptr || owner == &client || !owner->TakesFromOthers(true) ||
        owner->ChannelsFrom(client.Tag()) >= kMaxChannelsPerCaller ||
        owner->ChannelsOpen() >= kMaxChannelsPerProgram ||
        socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        Reply(client, request, frames::OpenChannel::Answer{false});
        return true;
    }
    UniqueFd callerEnd(pair[0]);
    UniqueFd windowEnd(pair[1]);
    const uint32_t channel = nextChannel_++;
    if (!QueueFromOther(*owner, Encode(frames::DeliverChannel{frame.hwnd, channel}),
                        std::move(windowEnd))) {
        Reply(client, request, frames::OpenChannel::Answer{false});
        return true;
    }
    owner->ChannelOpened(channel, client.Tag());
    Reply(client, request, frames::OpenChannel::Answer{true}, std::move(callerEnd));
    return true;
}

uint32_t DisplayServer::RegisterFor(ClientSession& client, std::u16string_view name) {
    // The numbers are few (16,384) and shared by every program: each client may add only so many
    // names, so that none can take them all; a name already known is answered to anyone.
    uint32_t number = registered_.Find(name);
    if (number == 0 && client.namesRegistered < kMaxNamesPerClient) {
        number = registered_.Register(name);
        client.namesRegistered += number != 0 ? 1 : 0;
    }
    return number;
}

bool DisplayServer::On(ClientSession& client, uint32_t request,
                       const frames::RegisterMessage& frame) {
    Reply(client, request, frames::RegisterMessage::Answer{RegisterFor(client, frame.name)});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::CapturePen& frame) {
    if (!WithTag(frame.hwnd, client.Tag())) {
        return false;
    }
    // Win32's rule for SetCapture: only the foreground window captures the pen wherever it goes.
    // A background window gets the pen only inside its own visible part, where it gets it anyway,
    // so its capture changes nothing here, and a hidden window gets none: a peer's hidden window
    // cannot take the taps of the screen. The foreground window is the one the pen last went down
    // on, as a tap brings a window to the foreground; Corvina's controls capture on that tap.
    const StackedWindow* window = windows_.Find(frame.hwnd);
    if (window != nullptr && window->visible && frame.hwnd == foreground_) {
        windows_.SetCapture(frame.hwnd);
    }
    Reply(client, request, frames::Done{}); // the capture, if any, is in force
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::ReleasePen&) {
    windows_.ReleaseCapture(client.Tag());
    Reply(client, request, frames::Done{});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t, const frames::ChannelClosed& frame) {
    client.ChannelClosed(frame.channel);
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t, const frames::PostsTaken& frame) {
    client.postsWaiting -= std::min<size_t>(frame.count, client.postsWaiting);
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request, const frames::OpenDevice& frame) {
    Reply(client, request, frames::OpenDevice::Answer{McuService::Serves(frame.name)});
    return true;
}

bool DisplayServer::On(ClientSession& client, uint32_t request,
                       const frames::DeviceControl& frame) {
    if (frame.outSize > kMaxDeviceBytes) {
        return false;
    }
    DeviceAnswer answer;
    if (McuService::Serves(frame.name)) {
        answer = mcu_.Control(frame.code, frame.in, frame.outSize);
    } else {
        answer.error = ERROR_DEV_NOT_EXIST;
    }
    Reply(client, request, answer);
    return true;
}

PostStatus DisplayServer::PostTo(uint64_t hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
    // A hostile client need not use the platform layer, which refuses these already.
    if (platform::CarriesPointer(message)) {
        return PostStatus::Refused;
    }
    const StackedWindow* target = windows_.Find(hwnd);
    ClientSession* owner = target != nullptr ? ProgramByTag(target->owner) : nullptr;
    if (owner == nullptr) {
        return PostStatus::NoWindow;
    }
    // The poster pays for a full queue: its post fails, and the receiver goes on.
    if (owner->postsWaiting >= ClientSession::kMaxPostsWaiting) {
        return PostStatus::QueueFull;
    }
    if (!QueueFromOther(*owner, Encode(frames::DeliverPost{hwnd, message, wParam, lParam}))) {
        return owner->dropped ? PostStatus::NoWindow : PostStatus::QueueFull;
    }
    ++owner->postsWaiting;
    return PostStatus::Delivered;
}

bool DisplayServer::PostToCorvina(const char16_t* registeredName, uint32_t wParam, int64_t lParam) {
    const StackedWindow* corvina = windows_.FindWindow(std::u16string(CLASS_CORVINA), std::nullopt);
    if (corvina == nullptr) {
        return false;
    }
    return PostTo(corvina->hwnd, registered_.Register(registeredName), wParam, lParam) ==
           PostStatus::Delivered;
}

std::optional<PenTarget> DisplayServer::Pen(int x, int y, bool down) {
    auto target = windows_.PenTargetAt(x, y);
    if (!target) {
        return std::nullopt;
    }
    if (down) {
        foreground_ = target->hwnd;
    }
    if (ClientSession* owner = ProgramByTag(target->owner)) {
        // Lost when the program has let too much pile up; the program stays.
        QueueFromOther(*owner,
                       Encode(frames::DeliverPen{target->hwnd, target->x, target->y, down}));
    }
    return target;
}

bool DisplayServer::ReportMcu(uint32_t parameter, uint32_t value) {
    const bool delivered = PostToCorvina(REGISTERED_MCU_GET_MODE, parameter, value);
    mcu_.NoteReport(parameter, value, delivered);
    // The auxiliary-input program owns the screen while the input is on: it hears the keys too,
    // and steps aside when the input is switched off.
    if (parameter == MCU_PARAM_KEY) {
        if (const StackedWindow* aux =
                windows_.FindWindow(std::u16string(CLASS_AUX_INPUT), std::nullopt)) {
            PostTo(aux->hwnd, registered_.Register(REGISTERED_MCU_GET_MODE), parameter, value);
        }
    }
    return delivered;
}

UsbResult DisplayServer::InsertUsb(const std::string& sourceDir) {
    UsbResult result = usb_.Insert(sourceDir);
    if (result.ok &&
        !PostToCorvina(REGISTERED_USB_GET_MODE, USB_STATE_INSERTED, USB_STATE_INSERTED)) {
        result.message +=
            " (no window of class " + platform::Utf16ToUtf8(CLASS_CORVINA) + " to tell)";
    }
    return result;
}

UsbResult DisplayServer::RemoveUsb() {
    UsbResult result = usb_.Remove();
    if (result.ok &&
        !PostToCorvina(REGISTERED_USB_GET_MODE, USB_STATE_REMOVED, USB_STATE_REMOVED)) {
        result.message +=
            " (no window of class " + platform::Utf16ToUtf8(CLASS_CORVINA) + " to tell)";
    }
    return result;
}

void DisplayServer::Drop(ClientSession& client, const std::string& reason) {
    if (client.dropped) {
        return;
    }
    client.dropped = true;
    controls_ -= client.ClientRole() == Role::Control && client.Greeted() ? 1 : 0;
    if (client.ClientRole() == Role::Program && client.Greeted()) {
        windows_.DestroyAllOf(client.Tag());
        programs_.erase(client.Tag());
        CountSurface(client, 0, client.surfaceBytes);
        client.windows = 0;
    }
    if (!reason.empty()) {
        client.SayFarewell(reason, kFarewellPatience);
    }
}

// A connection's greeting is judged by the time of the poll that found it silent, not by the time
// the turn ends: a turn that served others long (a flood of large regions, a slow sanitized build)
// must not drop a newcomer whose greeting waits unread in its socket.
void DisplayServer::Sweep(ClientSession::Clock::time_point polled) {
    const auto now = ClientSession::Clock::now();
    for (auto& [id, client] : clients_) {
        if (!client->dropped && !client->Greeted() &&
            polled >= client->Accepted() + kGreetingPatience) {
            Drop(*client, "no greeting within " + std::to_string(kGreetingPatience.count()) + " s");
        }
    }
    std::erase_if(clients_, [&](const auto& entry) { return entry.second->Finished(now); });
}

void DisplayServer::Compose() {
    notShown_ = notShown_.Union(windows_.Compose());
    // A headless server is never asked for its changes: their bounds keep the note small.
    if (notShown_.Rects().size() > kMaxNotShownRects) {
        notShown_ = Region(notShown_.Bounds());
    }
}

Region DisplayServer::TakeChanged() {
    Compose();
    return std::exchange(notShown_, Region{});
}

} // namespace headunit
