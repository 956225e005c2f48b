#include "connected_display.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "call_channel.h"
#include "platform/pointer_messages.h"
#include "platform/shared_pixels.h"
#include "ui/window_manager.h"

namespace platform::connected {

using namespace platform::display;
using platform::ui::ThreadQueue;

namespace {

uint64_t Value(HWND hwnd) {
    return uint64_t(reinterpret_cast<uintptr_t>(hwnd));
}
HWND Handle(uint64_t value) {
    return reinterpret_cast<HWND>(uintptr_t(value));
}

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

uint32_t ConnectedDisplay::ProcessTag() {
    return server_->ProcessTag();
}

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

template <class F>
void ConnectedDisplay::SendTopLevel(const ui::TopLevelInfo& info, bool newSurface) {
    UniqueFd fd;
    F frame;
    if (newSurface) {
        std::lock_guard lock(mutex_);
        Local& local = windows_[Value(info.hwnd)];
        fd = std::move(local.pendingSurface);
        frame.width = local.surfaceWidth;
        frame.height = local.surfaceHeight;
    }
    frame.hwnd = Value(info.hwnd);
    frame.className = Bounded(info.className);
    frame.title = Bounded(info.title);
    frame.rect = info.rect;
    frame.visible = info.visible;
    frame.topmost = info.topmost;
    if (info.shape) {
        frame.shape = Fitting(*info.shape);
    }
    frame.hasSurface = fd.Valid();
    if (!fd.Valid()) {
        frame.width = frame.height = 0;
        server_->Notify(frame);
        return;
    }
    const int fds[] = {fd.Get()};
    server_->Notify(frame, fds);
}

void ConnectedDisplay::TopLevelCreated(const ui::TopLevelInfo& info,
                                       std::shared_ptr<Surface> surface) {
    {
        std::lock_guard lock(mutex_);
        // The window manager makes a window on the thread that will own it.
        windows_[Value(info.hwnd)].queue = ThreadQueue::Current();
    }
    SendTopLevel<frames::TopLevelCreated>(info, surface != nullptr);
}

void ConnectedDisplay::TopLevelChanged(const ui::TopLevelInfo& info,
                                       std::shared_ptr<Surface> surface) {
    SendTopLevel<frames::TopLevelChanged>(info, surface != nullptr);
}

void ConnectedDisplay::TopLevelDestroyed(HWND hwnd) {
    {
        std::lock_guard lock(mutex_);
        windows_.erase(Value(hwnd));
    }
    server_->Notify(frames::TopLevelDestroyed{Value(hwnd)});
}

bool ConnectedDisplay::Restack(HWND hwnd, HWND insertAfter) {
    const frames::Restack frame{Value(hwnd), Value(insertAfter)};
    if (Own(hwnd)) {
        // The server knows every window of this process: nothing to wait for.
        return server_->Notify(frame);
    }
    const auto answer = server_->Ask(frame);
    return answer && answer->known;
}

void ConnectedDisplay::SurfaceDamaged(HWND hwnd, const Region& area) {
    server_->Notify(frames::SurfaceDamaged{Value(hwnd), Fitting(area)});
}

HWND ConnectedDisplay::FindRemoteWindow(std::optional<std::u16string_view> className,
                                        std::optional<std::u16string_view> title) {
    frames::FindWindow frame;
    if (className) {
        frame.className = std::u16string(Bounded(*className));
    }
    if (title) {
        frame.title = std::u16string(Bounded(*title));
    }
    const auto answer = server_->Ask(frame);
    return answer ? Handle(answer->hwnd) : nullptr;
}

std::optional<frames::QueryWindow::Answer> ConnectedDisplay::QueryRemote(HWND hwnd) {
    if (Own(hwnd)) {
        return std::nullopt;
    }
    return server_->Ask(frames::QueryWindow{Value(hwnd)});
}

std::vector<ui::RemoteWindow> ConnectedDisplay::RemoteWindows() {
    std::vector<ui::RemoteWindow> windows;
    const auto answer = server_->Ask(frames::ListWindows{});
    if (!answer) {
        return windows;
    }
    for (const frames::WindowRow& row : answer->rows) {
        windows.push_back({Handle(row.hwnd), row.className, DWORD(row.pid)});
    }
    return windows;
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
    const auto answer = server_->Ask(frames::ShowWindow{Value(hwnd), command});
    return answer && answer->known && answer->wasVisible;
}

DWORD ConnectedDisplay::PostRemote(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Own(hwnd)) {
        return ERROR_INVALID_WINDOW_HANDLE; // a window of this process that has gone
    }
    const auto answer = server_->Ask(frames::Post{Value(hwnd), message, wParam, lParam});
    if (!answer) {
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    switch (answer->status) {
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

ui::RemoteAnswer ConnectedDisplay::SendRemote(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                              ULONG_PTR copyDataCode,
                                              std::span<const uint8_t> copyData,
                                              clock::Millis deadline, bool abortIfHung) {
    if (Own(hwnd) || copyData.size() > kMaxCopyDataBytes) {
        return ui::RemoteAnswer{ERROR_INVALID_WINDOW_HANDLE, 0};
    }
    // A pointer means nothing in another process; the receiver rebuilds a WM_COPYDATA's.
    const bool hasCopyData = message == WM_COPYDATA;
    const RemoteCall call{.hwnd = hwnd,
                          .message = message,
                          .wParam = wParam,
                          .lParam = hasCopyData ? 0 : lParam,
                          .hasCopyData = hasCopyData,
                          .copyDataCode = copyDataCode,
                          .copyData = copyData,
                          .deadline = deadline,
                          .abortIfHung = abortIfHung};
    return CallRemote(*server_, call);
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
    const auto answer = server_->Ask(frames::RegisterMessage{std::u16string(name)});
    if (!answer || answer->number == 0) {
        return 0;
    }
    const UINT number = answer->number;
    std::lock_guard lock(mutex_);
    registered_.emplace(key, number);
    return number;
}

// Both wait for the server's answer: when SetCapture or ReleaseCapture returns, the next pen event
// the server routes honours it (a one-way notice could still be on its way when a pen-up that the
// program has been told to expect is routed).
void ConnectedDisplay::CapturePen(HWND topLevel) {
    server_->Ask(frames::CapturePen{Value(topLevel)});
}

void ConnectedDisplay::ReleasePen() {
    server_->Ask(frames::ReleasePen{});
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
    server_->Notify(frames::PostsTaken{uint32_t(std::min<size_t>(told, UINT32_MAX))});
}

std::shared_ptr<ThreadQueue> ConnectedDisplay::QueueOf(HWND hwnd) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(Value(hwnd));
    return it == windows_.end() ? nullptr : it->second.queue.lock();
}

void ConnectedDisplay::OnEvent(Frame& frame) {
    ProgramEvents::Visit(frame.type, [&]<class F>() {
        if (const auto event = Decode<F>(frame.body)) {
            On(*event, frame);
        } else if constexpr (std::is_same_v<F, frames::DeliverPost>) {
            // The server counts every post it delivers until it is reported taken, also one
            // that is passed over here.
            PostsTaken(1);
        }
        return true;
    });
}

void ConnectedDisplay::On(const frames::DeliverPen& pen, Frame&) {
    Dispatch([hwnd = Handle(pen.hwnd), p = pen] { ui::DeliverPen(hwnd, p.x, p.y, p.down); });
}

void ConnectedDisplay::On(const frames::DeliverShow& show, Frame&) {
    Dispatch([hwnd = Handle(show.hwnd), command = show.command] { ShowWindow(hwnd, command); });
}

void ConnectedDisplay::On(const frames::DeliverRestacked& restacked, Frame&) {
    Dispatch([hwnd = Handle(restacked.hwnd), topmost = restacked.topmost] {
        OnRestacked(hwnd, topmost);
    });
}

// Another process moved the window between the bands: its style follows.
void ConnectedDisplay::OnRestacked(HWND hwnd, bool topmost) {
    auto& manager = ui::WindowManager::Get();
    std::lock_guard lock(manager.Mutex());
    if (ui::Window* w = manager.Find(hwnd); w != nullptr && w->TopLevel()) {
        w->exStyle = topmost ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~DWORD(WS_EX_TOPMOST));
    }
}

// As a program of a windowing system ends with its display: its windows can no longer be seen,
// touched or reached by other programs, and no server started later would know them. Each
// thread that made a top-level window gets WM_QUIT with 1, so the program ends through its own
// message loop. A program without windows (yet) ends at once: it was started for this head unit,
// and would otherwise live on unseen, making windows nobody sees.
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
    // A program the server dropped learns why.
    const std::string reason = server_->FarewellReason();
    if (queues.empty()) {
        EndWithoutHeadUnit(reason.empty() ? "the display server has gone"
                                          : "the display server dropped this program: " + reason);
    }
    if (!reason.empty()) {
        NKDbgPrintfW(u"headunit: the display server dropped this program: %S\n", reason.c_str());
    } else {
        NKDbgPrintfW(u"headunit: the display server has gone; the program's windows close\n");
    }
    for (auto& queue : queues) {
        queue->PostQuit(1);
    }
}

void ConnectedDisplay::On(const frames::DeliverPost& post, Frame&) {
    // The server refuses these already; a number from outside never becomes an address here.
    // Passed over, it still counts as taken.
    if (CarriesPointer(post.message)) {
        PostsTaken(1);
        return;
    }
    MSG message{};
    message.hwnd = Handle(post.hwnd);
    message.message = post.message;
    message.wParam = WPARAM(post.wParam);
    message.lParam = LPARAM(post.lParam);
    message.time = GetTickCount();
    if (auto queue = QueueOf(message.hwnd)) {
        queue->PostFromOutside(message); // reports it taken when it leaves the queue
    } else {
        PostsTaken(1);
    }
}

void ConnectedDisplay::On(const frames::DeliverChannel& channel, Frame& frame) {
    const auto closed = [server = server_, id = channel.channel] {
        server->Notify(frames::ChannelClosed{id});
    };
    if (frame.fds.size() != 1) {
        closed();
        return;
    }
    const HWND hwnd = Handle(channel.hwnd);
    // The window's own thread reads the channel; without the window its caller meets a closed
    // channel, as for a window that has gone. A thread that reads as many as it may refuses it,
    // saying so: the caller's sends fail, never vanish.
    auto queue = QueueOf(hwnd);
    if (!queue) {
        closed();
        return;
    }
    auto incoming = std::make_shared<IncomingChannel>(
        PacketSocket(std::move(frame.fds[0])), [this](HWND window) { return QueueOf(window); },
        closed);
    if (!queue->Watch(std::move(incoming))) {
        NKDbgPrintfW(u"headunit: a call channel to window %p was refused: its thread reads %u\n",
                     hwnd, unsigned(ThreadQueue::kMaxWatched));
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
