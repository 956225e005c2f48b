#include "headunit/server/display_server.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include <windows.h>

#include "platform/pointer_messages.h"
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
// Top-level windows of one client; a client beyond it is dropped (the head unit's programs have
// a handful each).
constexpr size_t kMaxWindowsPerClient = 1024;
// A connection that has not greeted by then is closed, so that idle connections cannot hold the
// places of programs and of the control command.
constexpr auto kGreetingPatience = std::chrono::seconds(2);
// How long a dropped client's last frame (why) may wait for room in its socket.
constexpr auto kFarewellPatience = std::chrono::seconds(2);

bool WithTag(uint64_t hwnd, uint32_t tag) { return uint32_t(hwnd >> 32) == tag; }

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
    : options_(std::move(options)), windows_(kScreenWidth, kScreenHeight), usb_(options_.rootHost) {}

DisplayServer::~DisplayServer() {
    if (listen_.Valid()) {
        unlink(options_.socketPath.c_str());
    }
}

bool DisplayServer::Listen(std::string& error) {
    wake_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_.Valid()) {
        error = "cannot make an event descriptor";
        return false;
    }
    listen_ = ListenDisplay(options_.socketPath, error);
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

bool DisplayServer::Stopping() const { return stopping_; }

ClientSession* DisplayServer::ClientById(uint32_t id) {
    auto it = clients_.find(id);
    return it == clients_.end() || it->second->dropped ? nullptr : it->second.get();
}

ClientSession* DisplayServer::ProgramByTag(uint32_t tag) {
    auto it = programs_.find(tag);
    return it == programs_.end() ? nullptr : ClientById(it->second);
}

void DisplayServer::QueueTo(ClientSession& client, FrameWriter& frame, UniqueFd fd) {
    if (client.dropped) {
        return;
    }
    if (!client.Queue(frame, std::move(fd), ClientSession::Cause::Own)) {
        Drop(client,
             "it let " + std::to_string(ClientSession::kMaxOwnPackets) + " answers pile up unread");
    }
}

bool DisplayServer::QueueFromOther(ClientSession& client, FrameWriter& frame, UniqueFd fd) {
    return client.Queue(frame, std::move(fd), ClientSession::Cause::Other);
}

void DisplayServer::Reply(ClientSession& client, uint32_t request, FrameWriter& frame, UniqueFd fd) {
    if (request == 0) {
        return; // the client asked for no answer
    }
    frame.SetRequest(request);
    QueueTo(client, frame, std::move(fd));
}

void DisplayServer::Turn(int timeoutMs) {
    if (powerCycle_) {
        // A power cycle moves on by time as well as by what clients do.
        constexpr int kPowerCycleStepMs = 10;
        timeoutMs = timeoutMs < 0 ? kPowerCycleStepMs : std::min(timeoutMs, kPowerCycleStepMs);
        AdvancePowerCycle();
    }
    std::vector<pollfd> fds;
    std::vector<uint32_t> ids;
    fds.push_back({wake_.Get(), POLLIN, 0});
    fds.push_back({listen_.Get(), POLLIN, 0});
    for (auto& [id, client] : clients_) {
        const short events = short(POLLIN | (client->WantsWrite() ? POLLOUT : 0));
        fds.push_back({client->Fd(), events, 0});
        ids.push_back(id);
    }
    const int ready = poll(fds.data(), fds.size(), WaitFor(timeoutMs));
    if (ready <= 0) {
        Sweep();
        return;
    }
    if ((fds[0].revents & POLLIN) != 0) {
        uint64_t count;
        [[maybe_unused]] auto got = read(wake_.Get(), &count, sizeof count);
    }
    if ((fds[1].revents & POLLIN) != 0) {
        Accept();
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
            if ((client.ClientRole() == Role::Program && client.Greeted()) != programs) {
                continue;
            }
            if ((events & POLLOUT) != 0 && !client.Flush()) {
                Drop(client, "");
                continue;
            }
            if ((events & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            if (client.dropped) {
                client.Drain(); // it reads why it was dropped, then closes its end
            } else {
                ReadFrom(client);
            }
        }
    }
    Sweep();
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
    if (!next) {
        return timeoutMs;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*next - now).count() + 1;
    const int untilNext = int(std::clamp<int64_t>(left, 0, 60000));
    return timeoutMs < 0 ? untilNext : std::min(timeoutMs, untilNext);
}

void DisplayServer::Accept() {
    // A bounded number per turn; the rest wait for the next.
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        UniqueFd fd(accept4(listen_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.Valid()) {
            return;
        }
        PacketSocket socket(std::move(fd));
        // Only this user's programs may draw on the screen and read other programs' messages.
        if (socket.PeerUid() != getuid()) {
            continue;
        }
        if (clients_.size() >= kMaxConnections) {
            // Refused at once, saying why; nothing of it is kept.
            FrameWriter farewell(Frame::Farewell);
            farewell.Utf8("the head unit takes at most " + std::to_string(kMaxConnections) +
                          " connections at once");
            socket.Send(farewell.Finish(), {}, false);
            PassOverGreeting(socket);
            continue;
        }
        const pid_t pid = socket.PeerPid().value_or(0);
        const uint32_t id = nextClientId_++;
        clients_.emplace(id, std::make_unique<ClientSession>(std::move(socket), id, pid));
    }
}

void DisplayServer::ReadFrom(ClientSession& client) {
    std::vector<uint8_t> packet;
    std::vector<UniqueFd> fds;
    for (int i = 0; i < kPacketsPerTurn && !client.dropped; ++i) {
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

bool DisplayServer::HandleHello(ClientSession& client, uint32_t request, std::span<const uint8_t> body) {
    FrameReader reader(body);
    const uint32_t magic = reader.U32();
    const uint16_t version = reader.U16();
    const auto role = Role(reader.U8());
    if (!reader.Done() || magic != kMagic || version != kVersion ||
        (role != Role::Program && role != Role::Control)) {
        return false;
    }
    uint32_t tag = 0;
    if (role == Role::Program) {
        if (nextTag_ > 0x7FFF) {
            refusal_ = "every process tag of this run is taken"; // tags are never reused
            return false;
        }
        tag = nextTag_++;
        programs_[tag] = client.Id();
    }
    client.Greet(role, tag);
    FrameWriter welcome(Frame::Reply);
    welcome.U32(kMagic).U16(kVersion).U32(tag);
    Reply(client, request, welcome);
    return true;
}

bool DisplayServer::HandleTopLevel(ClientSession& client, Frame type, std::span<const uint8_t> body,
                                   std::vector<UniqueFd>& fds) {
    FrameReader reader(body);
    StackedWindow record;
    record.hwnd = reader.U64();
    record.owner = client.Tag();
    record.className = reader.Text();
    record.title = reader.Text();
    record.rect = reader.RectField();
    record.visible = reader.Bool();
    record.topmost = reader.Bool();
    record.shape = reader.OptionalRegion();
    const bool hasSurface = reader.Bool();
    const int width = reader.I32();
    const int height = reader.I32();
    if (!reader.Done() || !WithTag(record.hwnd, client.Tag()) ||
        fds.size() != (hasSurface ? 1u : 0u)) {
        return false;
    }
    if (hasSurface) {
        record.surface = MapSharedSurface(fds[0].Get(), width, height);
        if (!record.surface) {
            return false; // not a sealed memfd of that size
        }
    }
    if (type == Frame::TopLevelCreated) {
        const auto& all = windows_.TopFirst();
        const auto own = std::count_if(all.begin(), all.end(), [&](const StackedWindow& w) {
            return w.owner == client.Tag();
        });
        if (size_t(own) >= kMaxWindowsPerClient) {
            refusal_ = "more than " + std::to_string(kMaxWindowsPerClient) + " windows";
            return false;
        }
        return windows_.Create(std::move(record));
    }
    windows_.Change(record, hasSurface);
    return true;
}

bool DisplayServer::Handle(ClientSession& client, const FrameHeader& header,
                           std::span<const uint8_t> body, std::vector<UniqueFd>& fds) {
    if (!client.Greeted()) {
        return header.type == Frame::Hello && HandleHello(client, header.request, body);
    }
    const bool program = client.ClientRole() == Role::Program;
    if (header.type == Frame::TopLevelCreated || header.type == Frame::TopLevelChanged) {
        return program && HandleTopLevel(client, header.type, body, fds);
    }
    if (!fds.empty()) {
        return false; // descriptors come only with a surface
    }
    FrameReader reader(body);
    switch (header.type) {
    case Frame::TopLevelDestroyed: {
        const uint64_t hwnd = reader.U64();
        if (!program || !reader.Done() || !WithTag(hwnd, client.Tag())) {
            return false;
        }
        windows_.Destroy(hwnd);
        return true;
    }
    case Frame::SurfaceDamaged: {
        const uint64_t hwnd = reader.U64();
        const Region area = reader.RegionField();
        if (!program || !reader.Done() || !WithTag(hwnd, client.Tag())) {
            return false;
        }
        windows_.SurfaceDamaged(hwnd, area);
        return true;
    }
    case Frame::Restack: {
        const uint64_t hwnd = reader.U64();
        const uint64_t insertAfter = reader.U64();
        if (!program || !reader.Done()) {
            return false;
        }
        const StackedWindow* before = windows_.Find(hwnd);
        const bool wasTopmost = before != nullptr && before->topmost;
        ClientSession* owner = before != nullptr && before->owner != client.Tag()
                                   ? ProgramByTag(before->owner)
                                   : nullptr;
        // Another program's window moves only when its owner can be told.
        const bool known = (owner == nullptr || owner->TakesFromOthers(false)) &&
                           windows_.Restack(hwnd, insertAfter);
        const StackedWindow* after = windows_.Find(hwnd);
        if (known && owner != nullptr && after != nullptr && after->topmost != wasTopmost) {
            // The owner keeps its window's style in step with the band.
            FrameWriter restacked(Frame::DeliverRestacked);
            restacked.U64(hwnd).U8(after->topmost ? 1 : 0);
            QueueFromOther(*owner, restacked);
        }
        FrameWriter answer(Frame::Reply);
        answer.U8(known ? 1 : 0);
        Reply(client, header.request, answer);
        return true;
    }
    case Frame::FindWindow: {
        const bool hasClass = reader.Bool();
        std::u16string className = reader.Text();
        const bool hasTitle = reader.Bool();
        std::u16string title = reader.Text();
        if (!reader.Done()) {
            return false;
        }
        const StackedWindow* found =
            windows_.FindWindow(hasClass ? std::optional(className) : std::nullopt,
                                hasTitle ? std::optional(title) : std::nullopt, client.Tag());
        FrameWriter answer(Frame::Reply);
        answer.U64(found != nullptr ? found->hwnd : 0);
        Reply(client, header.request, answer);
        return true;
    }
    case Frame::QueryWindow: {
        const uint64_t hwnd = reader.U64();
        if (!reader.Done()) {
            return false;
        }
        const StackedWindow* found = windows_.Find(hwnd);
        FrameWriter answer(Frame::Reply);
        answer.U8(found != nullptr ? 1 : 0).U8(found != nullptr && found->visible ? 1 : 0);
        Reply(client, header.request, answer);
        return true;
    }
    case Frame::ShowWindow: {
        const uint64_t hwnd = reader.U64();
        const int32_t command = reader.I32();
        if (!reader.Done()) {
            return false;
        }
        const StackedWindow* found = windows_.Find(hwnd);
        ClientSession* ownerClient =
            found != nullptr && found->owner != client.Tag() ? ProgramByTag(found->owner) : nullptr;
        FrameWriter answer(Frame::Reply);
        // Another program's window changes only when its owner can be told.
        if (found == nullptr || (ownerClient != nullptr && !ownerClient->TakesFromOthers(false))) {
            answer.U8(0).U8(0);
            Reply(client, header.request, answer);
            return true;
        }
        // The table changes at once, so the caller sees its own change; the owner's window
        // manager follows and confirms it.
        const bool show = command != SW_HIDE && command != SW_MINIMIZE;
        const bool was = windows_.SetVisible(hwnd, show).value_or(false);
        if (ownerClient != nullptr) {
            FrameWriter deliver(Frame::DeliverShow);
            deliver.U64(hwnd).I32(command);
            QueueFromOther(*ownerClient, deliver);
        }
        answer.U8(1).U8(was ? 1 : 0);
        Reply(client, header.request, answer);
        return true;
    }
    case Frame::Post: {
        const uint64_t hwnd = reader.U64();
        const uint32_t message = reader.U32();
        const uint64_t wParam = reader.U64();
        const int64_t lParam = reader.I64();
        if (!reader.Done()) {
            return false;
        }
        FrameWriter answer(Frame::Reply);
        answer.U8(uint8_t(PostTo(hwnd, message, wParam, lParam)));
        Reply(client, header.request, answer);
        return true;
    }
    case Frame::OpenChannel: {
        const uint64_t hwnd = reader.U64();
        if (!program || !reader.Done()) {
            return false;
        }
        // A socket pair between the caller and the window's program: sends and their answers go
        // straight through, read by the window's own thread.
        const StackedWindow* window = windows_.Find(hwnd);
        ClientSession* owner = window != nullptr ? ProgramByTag(window->owner) : nullptr;
        int pair[2];
        FrameWriter answer(Frame::Reply);
        if (owner == nullptr || owner == &client || !owner->TakesFromOthers(true) ||
            socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            answer.U8(0);
            Reply(client, header.request, answer);
            return true;
        }
        UniqueFd callerEnd(pair[0]);
        UniqueFd windowEnd(pair[1]);
        FrameWriter deliver(Frame::DeliverChannel);
        deliver.U64(hwnd);
        const bool delivered = QueueFromOther(*owner, deliver, std::move(windowEnd));
        answer.U8(delivered ? 1 : 0);
        if (!delivered) {
            Reply(client, header.request, answer);
            return true;
        }
        Reply(client, header.request, answer, std::move(callerEnd));
        return true;
    }
    case Frame::RegisterMessage: {
        const std::u16string name = reader.Text();
        if (!reader.Done()) {
            return false;
        }
        FrameWriter answer(Frame::Reply);
        answer.U32(registered_.Register(name));
        Reply(client, header.request, answer);
        return true;
    }
    case Frame::CapturePen: {
        const uint64_t hwnd = reader.U64();
        if (!program || !reader.Done() || !WithTag(hwnd, client.Tag())) {
            return false;
        }
        windows_.SetCapture(hwnd);
        FrameWriter answer(Frame::Reply);
        Reply(client, header.request, answer); // the capture is in force
        return true;
    }
    case Frame::ReleasePen: {
        if (!program || !reader.Done()) {
            return false;
        }
        windows_.ReleaseCapture(client.Tag());
        FrameWriter answer(Frame::Reply);
        Reply(client, header.request, answer);
        return true;
    }
    case Frame::PostsTaken: {
        const uint32_t count = reader.U32();
        if (!program || !reader.Done()) {
            return false;
        }
        client.postsWaiting -= std::min<size_t>(count, client.postsWaiting);
        return true;
    }
    case Frame::OpenDevice: {
        const std::u16string name = reader.Text();
        if (!reader.Done()) {
            return false;
        }
        FrameWriter answer(Frame::Reply);
        answer.U8(McuService::Serves(name) ? 1 : 0);
        Reply(client, header.request, answer);
        return true;
    }
    case Frame::DeviceControl: {
        const std::u16string name = reader.Text();
        const uint32_t code = reader.U32();
        const auto in = reader.Bytes(kMaxDeviceBytes);
        const uint32_t outSize = reader.U32();
        if (!reader.Done() || outSize > kMaxDeviceBytes) {
            return false;
        }
        DeviceAnswer result;
        if (McuService::Serves(name)) {
            result = mcu_.Control(code, in, outSize);
        } else {
            result.error = ERROR_DEV_NOT_EXIST;
        }
        FrameWriter answer(Frame::Reply);
        answer.U8(result.ok ? 1 : 0).U32(result.error).Bytes(result.out);
        Reply(client, header.request, answer);
        return true;
    }
    default:
        return HandleControl(client, header, body);
    }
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
    FrameWriter deliver(Frame::DeliverPost);
    deliver.U64(hwnd).U32(message).U64(wParam).I64(lParam);
    if (!QueueFromOther(*owner, deliver)) {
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
    if (ClientSession* owner = ProgramByTag(target->owner)) {
        // Lost when the program has let too much pile up; the program stays.
        FrameWriter pen(Frame::DeliverPen);
        pen.U64(target->hwnd).I32(target->x).I32(target->y).U8(down ? 1 : 0);
        QueueFromOther(*owner, pen);
    }
    return target;
}

bool DisplayServer::ReportMcu(uint32_t parameter, uint32_t value) {
    const bool delivered = PostToCorvina(REGISTERED_MCU_GET_MODE, parameter, value);
    mcu_.NoteReport(parameter, value, delivered);
    return delivered;
}

UsbResult DisplayServer::InsertUsb(const std::string& sourceDir) {
    UsbResult result = usb_.Insert(sourceDir);
    if (result.ok && !PostToCorvina(REGISTERED_USB_GET_MODE, USB_STATE_INSERTED, USB_STATE_INSERTED)) {
        result.message += " (no window of class " + platform::Utf16ToUtf8(CLASS_CORVINA) + " to tell)";
    }
    return result;
}

UsbResult DisplayServer::RemoveUsb() {
    UsbResult result = usb_.Remove();
    if (result.ok && !PostToCorvina(REGISTERED_USB_GET_MODE, USB_STATE_REMOVED, USB_STATE_REMOVED)) {
        result.message += " (no window of class " + platform::Utf16ToUtf8(CLASS_CORVINA) + " to tell)";
    }
    return result;
}

void DisplayServer::Drop(ClientSession& client, const std::string& reason) {
    if (client.dropped) {
        return;
    }
    client.dropped = true;
    if (client.ClientRole() == Role::Program && client.Greeted()) {
        windows_.DestroyAllOf(client.Tag());
        programs_.erase(client.Tag());
    }
    if (!reason.empty()) {
        client.SayFarewell(reason, kFarewellPatience);
    }
}

void DisplayServer::Sweep() {
    const auto now = ClientSession::Clock::now();
    for (auto& [id, client] : clients_) {
        if (!client->dropped && !client->Greeted() &&
            now >= client->Accepted() + kGreetingPatience) {
            Drop(*client, "no greeting within " + std::to_string(kGreetingPatience.count()) + " s");
        }
    }
    std::erase_if(clients_, [&](const auto& entry) { return entry.second->Finished(now); });
}

} // namespace headunit
