#include "connected_display.h"

#include <algorithm>
#include <cstdio>

#include "call_channel.h"
#include "platform/pointer_messages.h"
#include "platform/shared_pixels.h"
#include "ui/window_manager.h"

namespace platform::connected {

using namespace platform::display;
using platform::ui::ThreadQueue;

namespace {

uint64_t Value(HWND hwnd) { return uint64_t(reinterpret_cast<uintptr_t>(hwnd)); }
HWND Handle(uint64_t value) { return reinterpret_cast<HWND>(uintptr_t(value)); }

// Posts taken before the server is told (see postsTaken_).
constexpr size_t kPostsTakenBatch = 64;

std::u16string_view Bounded(std::u16string_view text) {
    return text.substr(0, std::min(text.size(), kMaxTextUnits));
}

// A region that fits a frame: a shape or damage of more rectangles than a frame carries is sent
// as its bounds (more pixels, never fewer).
Region Fitting(const Region& region) {
    if (region.Rects().size() <= kMaxRegionRects) {
        return region;
    }
    return Region(region.Bounds());
}

} // namespace

ConnectedDisplay::ConnectedDisplay(std::shared_ptr<ServerConnection> server)
    : server_(std::move(server)) {
    dispatcher_ = std::thread([this] { DispatchLoop(); });
    server_->SetEventHandler([this](Frame& frame) { OnEvent(frame); });
    server_->SetLostHandler([this] { OnServerLost(); });
}

ConnectedDisplay::~ConnectedDisplay() {
    server_->SetEventHandler(nullptr);
    server_->SetLostHandler(nullptr);
    {
        std::lock_guard lock(taskMutex_);
        stopping_ = true;
        taskReady_.notify_all();
    }
    dispatcher_.join();
}

uint32_t ConnectedDisplay::ProcessTag() { return server_->ProcessTag(); }

bool ConnectedDisplay::Own(HWND hwnd) const {
    return uint32_t(Value(hwnd) >> 32) == server_->ProcessTag();
}

std::shared_ptr<Surface> ConnectedDisplay::AllocateSurface(HWND hwnd, int width, int height) {
    UniqueFd fd;
    auto surface = CreateSharedSurface(width, height, fd);
    std::lock_guard lock(mutex_);
    Local& local = windows_[Value(hwnd)];
    if (!surface) {
        // An empty window, or one too large to share: drawn here, shown by the server as its
        // background.
        local.pendingSurface.Reset();
        local.surfaceWidth = 0;
        local.surfaceHeight = 0;
        return std::make_shared<Surface>(width, height);
    }
    local.pendingSurface = std::move(fd);
    local.surfaceWidth = width;
    local.surfaceHeight = height;
    return surface;
}

void ConnectedDisplay::SendTopLevel(FrameType type, const ui::TopLevelInfo& info, bool newSurface) {
    UniqueFd fd;
    int width = 0;
    int height = 0;
    if (newSurface) {
        std::lock_guard lock(mutex_);
        Local& local = windows_[Value(info.hwnd)];
        fd = std::move(local.pendingSurface);
        width = local.surfaceWidth;
        height = local.surfaceHeight;
    }
    FrameWriter frame(type);
    frame.U64(Value(info.hwnd))
        .Text(Bounded(info.className))
        .Text(Bounded(info.title))
        .RectField(info.rect)
        .U8(info.visible ? 1 : 0)
        .U8(info.topmost ? 1 : 0);
    std::optional<Region> shape;
    if (info.shape) {
        shape = Fitting(*info.shape);
    }
    frame.OptionalRegion(shape);
    frame.U8(fd.Valid() ? 1 : 0).I32(width).I32(height);
    if (fd.Valid()) {
        const int fds[] = {fd.Get()};
        server_->Notify(frame, fds);
    } else {
        server_->Notify(frame);
    }
}

void ConnectedDisplay::TopLevelCreated(const ui::TopLevelInfo& info, std::shared_ptr<Surface> surface) {
    {
        std::lock_guard lock(mutex_);
        // The window manager makes a window on the thread that will own it.
        windows_[Value(info.hwnd)].queue = ThreadQueue::Current();
    }
    SendTopLevel(FrameType::TopLevelCreated, info, surface != nullptr);
}

void ConnectedDisplay::TopLevelChanged(const ui::TopLevelInfo& info, std::shared_ptr<Surface> surface) {
    SendTopLevel(FrameType::TopLevelChanged, info, surface != nullptr);
}

void ConnectedDisplay::TopLevelDestroyed(HWND hwnd) {
    {
        std::lock_guard lock(mutex_);
        windows_.erase(Value(hwnd));
    }
    FrameWriter frame(FrameType::TopLevelDestroyed);
    frame.U64(Value(hwnd));
    server_->Notify(frame);
}

bool ConnectedDisplay::Restack(HWND hwnd, HWND insertAfter) {
    FrameWriter frame(FrameType::Restack);
    frame.U64(Value(hwnd)).U64(Value(insertAfter));
    if (Own(hwnd)) {
        // The server knows every window of this process: nothing to wait for.
        return server_->Notify(frame);
    }
    auto reply = server_->Request(frame);
    if (!reply) {
        return false;
    }
    FrameReader reader(reply->body);
    return reader.Bool() && reader.Done();
}

void ConnectedDisplay::SurfaceDamaged(HWND hwnd, const Region& area) {
    FrameWriter frame(FrameType::SurfaceDamaged);
    frame.U64(Value(hwnd)).RegionField(Fitting(area));
    server_->Notify(frame);
}

HWND ConnectedDisplay::FindRemoteWindow(std::optional<std::u16string_view> className,
                                        std::optional<std::u16string_view> title) {
    FrameWriter frame(FrameType::FindWindow);
    frame.U8(className ? 1 : 0).Text(className ? Bounded(*className) : std::u16string_view());
    frame.U8(title ? 1 : 0).Text(title ? Bounded(*title) : std::u16string_view());
    auto reply = server_->Request(frame);
    if (!reply) {
        return nullptr;
    }
    FrameReader reader(reply->body);
    const uint64_t found = reader.U64();
    return reader.Done() ? Handle(found) : nullptr;
}

std::optional<ConnectedDisplay::RemoteState> ConnectedDisplay::QueryRemote(HWND hwnd) {
    if (Own(hwnd)) {
        return std::nullopt;
    }
    FrameWriter frame(FrameType::QueryWindow);
    frame.U64(Value(hwnd));
    auto reply = server_->Request(frame);
    if (!reply) {
        return std::nullopt;
    }
    FrameReader reader(reply->body);
    RemoteState state;
    state.exists = reader.Bool();
    state.visible = reader.Bool();
    if (!reader.Done()) {
        return std::nullopt;
    }
    return state;
}

bool ConnectedDisplay::IsRemoteWindow(HWND hwnd) {
    const auto state = QueryRemote(hwnd);
    return state && state->exists;
}

bool ConnectedDisplay::IsRemoteWindowVisible(HWND hwnd) {
    const auto state = QueryRemote(hwnd);
    return state && state->exists && state->visible;
}

bool ConnectedDisplay::ShowRemoteWindow(HWND hwnd, int command) {
    if (Own(hwnd)) {
        return false;
    }
    FrameWriter frame(FrameType::ShowWindow);
    frame.U64(Value(hwnd)).I32(command);
    auto reply = server_->Request(frame);
    if (!reply) {
        return false;
    }
    FrameReader reader(reply->body);
    const bool known = reader.Bool();
    const bool wasVisible = reader.Bool();
    return reader.Done() && known && wasVisible;
}

DWORD ConnectedDisplay::PostRemote(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Own(hwnd)) {
        return ERROR_INVALID_WINDOW_HANDLE; // a window of this process that has gone
    }
    FrameWriter frame(FrameType::Post);
    frame.U64(Value(hwnd)).U32(message).U64(wParam).I64(lParam);
    auto reply = server_->Request(frame);
    if (!reply) {
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    FrameReader reader(reply->body);
    const auto status = PostStatus(reader.U8());
    if (!reader.Done()) {
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    switch (status) {
    case PostStatus::Delivered:
        return ERROR_SUCCESS;
    case PostStatus::QueueFull:
        return ERROR_NOT_ENOUGH_QUOTA; // as a full queue answers on the device
    case PostStatus::Refused:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_INVALID_WINDOW_HANDLE;
    }
}

std::optional<LRESULT> ConnectedDisplay::SendRemote(HWND hwnd, UINT message, WPARAM wParam,
                                                    LPARAM lParam, ULONG_PTR copyDataCode,
                                                    std::span<const uint8_t> copyData) {
    if (Own(hwnd) || copyData.size() > kMaxCopyDataBytes) {
        return std::nullopt;
    }
    // A pointer means nothing in another process; the receiver rebuilds a WM_COPYDATA's.
    const bool hasCopyData = message == WM_COPYDATA;
    return CallRemote(*server_, hwnd, message, wParam, hasCopyData ? 0 : lParam, hasCopyData,
                      copyDataCode, copyData);
}

UINT ConnectedDisplay::RegisterMessage(std::u16string_view name) {
    const std::u16string key = ui::FoldName(name);
    {
        std::lock_guard lock(mutex_);
        if (auto it = registered_.find(key); it != registered_.end()) {
            return it->second;
        }
    }
    if (name.size() > kMaxTextUnits) {
        return 0;
    }
    FrameWriter frame(FrameType::RegisterMessage);
    frame.Text(name);
    auto reply = server_->Request(frame);
    if (!reply) {
        return 0;
    }
    FrameReader reader(reply->body);
    const UINT number = reader.U32();
    if (!reader.Done() || number == 0) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    registered_.emplace(key, number);
    return number;
}

// Both wait for the server's answer: when SetCapture or ReleaseCapture returns, the next pen event
// the server routes honours it (a one-way notice could still be on its way when a pen-up that the
// program has been told to expect is routed).
void ConnectedDisplay::CapturePen(HWND topLevel) {
    FrameWriter frame(FrameType::CapturePen);
    frame.U64(Value(topLevel));
    server_->Request(frame);
}

void ConnectedDisplay::ReleasePen() {
    FrameWriter frame(FrameType::ReleasePen);
    server_->Request(frame);
}

void ConnectedDisplay::PostsTaken(size_t count) {
    const size_t taken = postsTaken_.fetch_add(count) + count;
    if (taken < kPostsTakenBatch) {
        return;
    }
    const size_t told = postsTaken_.exchange(0);
    if (told == 0) {
        return; // another thread told the server meanwhile
    }
    FrameWriter frame(FrameType::PostsTaken);
    frame.U32(uint32_t(std::min<size_t>(told, UINT32_MAX)));
    server_->Notify(frame);
}

std::shared_ptr<ThreadQueue> ConnectedDisplay::QueueOf(HWND hwnd) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(Value(hwnd));
    return it == windows_.end() ? nullptr : it->second.queue.lock();
}

void ConnectedDisplay::OnEvent(Frame& frame) {
    switch (frame.type) {
    case FrameType::DeliverPost:
        OnPost(frame);
        return;
    case FrameType::DeliverChannel:
        OnChannel(frame);
        return;
    case FrameType::DeliverPen: {
        FrameReader reader(frame.body);
        const HWND hwnd = Handle(reader.U64());
        const int x = reader.I32();
        const int y = reader.I32();
        const bool down = reader.Bool();
        if (reader.Done()) {
            Dispatch([=] { ui::DeliverPen(hwnd, x, y, down); });
        }
        return;
    }
    case FrameType::DeliverShow: {
        FrameReader reader(frame.body);
        const HWND hwnd = Handle(reader.U64());
        const int command = reader.I32();
        if (reader.Done()) {
            Dispatch([=] { ShowWindow(hwnd, command); });
        }
        return;
    }
    case FrameType::DeliverRestacked: {
        FrameReader reader(frame.body);
        const HWND hwnd = Handle(reader.U64());
        const bool topmost = reader.Bool();
        if (reader.Done()) {
            // Another process moved the window between the bands: its style follows.
            Dispatch([=] {
                auto& manager = ui::WindowManager::Get();
                std::lock_guard lock(manager.Mutex());
                if (ui::Window* w = manager.Find(hwnd); w != nullptr && w->TopLevel()) {
                    w->exStyle = topmost ? (w->exStyle | WS_EX_TOPMOST)
                                         : (w->exStyle & ~DWORD(WS_EX_TOPMOST));
                }
            });
        }
        return;
    }
    default:
        return;
    }
}

// As a program of a windowing system ends with its display: its windows can no longer be seen,
// touched or reached by other programs, and no server started later would know them. Each
// thread that made a top-level window gets WM_QUIT with 1, so the program ends through its own
// message loop. A program without windows goes on; its later calls fail as without a server.
void ConnectedDisplay::OnServerLost() {
    std::vector<std::shared_ptr<ThreadQueue>> queues;
    {
        std::lock_guard lock(mutex_);
        for (auto& [value, local] : windows_) {
            auto queue = local.queue.lock();
            if (queue && std::find(queues.begin(), queues.end(), queue) == queues.end()) {
                queues.push_back(std::move(queue));
            }
        }
    }
    // A program the server dropped learns why, with windows or without.
    const std::string reason = server_->FarewellReason();
    if (!reason.empty()) {
        NKDbgPrintfW(u"headunit: the display server dropped this program: %S\n", reason.c_str());
    }
    if (queues.empty()) {
        return;
    }
    if (reason.empty()) {
        NKDbgPrintfW(u"headunit: the display server has gone; the program's windows close\n");
    }
    for (auto& queue : queues) {
        queue->PostQuit(1);
    }
}

void ConnectedDisplay::OnPost(Frame& frame) {
    FrameReader reader(frame.body);
    MSG message{};
    message.hwnd = Handle(reader.U64());
    message.message = reader.U32();
    message.wParam = WPARAM(reader.U64());
    message.lParam = LPARAM(reader.I64());
    // Every post the server delivers counts against this program's bound until it is reported
    // taken, also one that is passed over here.
    // The server refuses these already; a number from outside never becomes an address here.
    if (!reader.Done() || CarriesPointer(message.message)) {
        PostsTaken(1);
        return;
    }
    message.time = GetTickCount();
    if (auto queue = QueueOf(message.hwnd)) {
        queue->PostFromOutside(message); // reports it taken when it leaves the queue
    } else {
        PostsTaken(1);
    }
}

void ConnectedDisplay::OnChannel(Frame& frame) {
    FrameReader reader(frame.body);
    const HWND hwnd = Handle(reader.U64());
    if (!reader.Done() || frame.fds.size() != 1) {
        return;
    }
    // The window's own thread reads the channel; without the window its caller meets a closed
    // channel, as for a window that has gone.
    if (auto queue = QueueOf(hwnd)) {
        queue->Watch(std::make_shared<IncomingChannel>(
            PacketSocket(std::move(frame.fds[0])), [this](HWND window) { return QueueOf(window); }));
    }
}

void ConnectedDisplay::Dispatch(std::function<void()> task) {
    std::lock_guard lock(taskMutex_);
    tasks_.push_back(std::move(task));
    taskReady_.notify_one();
}

void ConnectedDisplay::DispatchLoop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(taskMutex_);
            taskReady_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace platform::connected
