/*
 * Runs the client side of the display protocol over one PacketSocket. Connect exchanges Hello
 * synchronously, then hands the socket to a reader thread that routes every incoming frame. Each
 * request takes a fresh number and registers a callback in pending_ under mutex_; the reader finds
 * that callback by the reply's number and wakes the waiting thread, and program events go to the
 * event handler. When the socket ends or a frame cannot be parsed, FailPending marks the
 * connection dead and wakes every waiter with nothing, then the lost handler runs. writeMutex_
 * orders senders apart from mutex_, so a send never waits on the reader.
 */
#include "server_connection.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>

#include <windows.h>

namespace platform::connected {

using namespace platform::display;

namespace {

// Waits for one reply.
struct ReplySlot {
    std::mutex mutex;
    std::condition_variable ready;
    // done, not reply, ends the wait: an empty reply means the request failed, and done also
    // covers a reply delivered before the requester starts waiting.
    bool done = false;
    std::optional<Frame> reply;
};

} // namespace

std::shared_ptr<ServerConnection> ServerConnection::Connect(const std::string& path,
                                                            std::string& why) {
    // Set before anything is tried, so every early return carries a reason; only a Farewell
    // replaces it.
    why = "no display server answers at " + path;
    PacketSocket socket = ConnectDisplay(path);
    if (!socket.Valid()) {
        return nullptr;
    }
    // A server that refuses the connection at once may have said why and closed before the
    // greeting arrives: what it said is read all the same.
    const bool greeted = socket.Send(Encode(frames::Hello{}, 1), {}, true) == IoResult::Done;
    std::vector<uint8_t> packet;
    std::vector<UniqueFd> fds;
    if (socket.Receive(packet, fds, true) != IoResult::Done) {
        return nullptr;
    }
    auto header = ParseHeader(packet);
    if (header && header->type == FrameType::Farewell) {
        const auto farewell = Decode<frames::Farewell>(BodyOf(packet));
        why = "the display server refused this program: " +
              (farewell ? farewell->reason : std::string("(no reason given)"));
        return nullptr;
    }
    // The Hello went out as request 1, so its reply must carry that number.
    if (!greeted || !header || header->type != FrameType::Reply || header->request != 1) {
        return nullptr;
    }
    const auto welcome = Decode<frames::Hello::Answer>(BodyOf(packet));
    if (!welcome || welcome->magic != kMagic || welcome->version != kVersion || welcome->tag < 2) {
        return nullptr;
    }
    const uint32_t tag = welcome->tag;
    auto connection = std::make_shared<ServerConnection>(std::move(socket), tag);
    // The thread gets a raw pointer, so it does not keep the object alive; the destructor shuts
    // the socket down and joins before any member goes, so the pointer outlives the thread.
    connection->reader_ = std::thread([raw = connection.get()] { raw->ReadLoop(); });
    return connection;
}

ServerConnection::ServerConnection(PacketSocket socket, uint32_t tag)
    : socket_(std::move(socket)), tag_(tag) {}

ServerConnection::~ServerConnection() {
    socket_.Shutdown();
    if (reader_.joinable()) {
        reader_.join();
    }
}

std::string ServerConnection::FarewellReason() {
    std::lock_guard lock(mutex_);
    return farewell_;
}

void ServerConnection::SetEventHandler(EventHandler onEvent) {
    std::lock_guard lock(mutex_);
    onEvent_ = std::move(onEvent);
}

void ServerConnection::SetLostHandler(LostHandler onLost) {
    std::lock_guard lock(mutex_);
    onLost_ = std::move(onLost);
}

bool ServerConnection::Write(const std::vector<uint8_t>& packet, std::span<const int> fds) {
    std::lock_guard lock(writeMutex_);
    return socket_.Send(packet, fds, true) == IoResult::Done;
}

std::optional<Frame> ServerConnection::Request(std::vector<uint8_t> packet,
                                               std::span<const int> fds) {
    auto slot = std::make_shared<ReplySlot>();
    uint32_t request;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) {
            return std::nullopt;
        }
        // Numbers wrap: after 0xFFFFFFFF the counter becomes 0 and is moved on to 1.
        request = nextRequest_++;
        if (nextRequest_ == 0) {
            nextRequest_ = 1; // 0 asks for no reply
        }
        // Registered before the write, so a reply that comes straight back finds its entry. alive_
        // is tested under the same lock that FailPending sets it with, so every entry is either
        // answered or failed.
        pending_.emplace(request, [slot](std::optional<Frame> reply) {
            std::lock_guard slotLock(slot->mutex);
            slot->reply = std::move(reply);
            slot->done = true;
            slot->ready.notify_all();
        });
    }
    SetRequest(packet, request);
    if (!Write(packet, fds)) {
        std::lock_guard lock(mutex_);
        // The entry is taken back because no reply can come for a request that was never sent.
        pending_.erase(request);
        return std::nullopt;
    }
    std::unique_lock slotLock(slot->mutex);
    // No timeout: the wait ends only through the reply or FailPending.
    slot->ready.wait(slotLock, [&] { return slot->done; });
    return std::move(slot->reply);
}

void ServerConnection::FailPending() {
    std::map<uint32_t, std::function<void(std::optional<Frame>)>> failed;
    {
        std::lock_guard lock(mutex_);
        alive_ = false;
        // Callbacks run after the lock is released, so none runs with mutex_ held.
        failed.swap(pending_);
    }
    for (auto& [request, onReply] : failed) {
        onReply(std::nullopt);
    }
}

void ServerConnection::ReadLoop() {
    std::vector<uint8_t> packet;
    std::vector<UniqueFd> fds;
    for (;;) {
        if (socket_.Receive(packet, fds, true) != IoResult::Done) {
            break;
        }
        auto header = ParseHeader(packet);
        if (!header) {
            break; // the server speaks another protocol: nothing it says can be trusted
        }
        if (header->type == FrameType::Farewell) {
            const auto farewell = Decode<frames::Farewell>(BodyOf(packet));
            std::string reason = farewell ? farewell->reason : "";
            {
                std::lock_guard lock(mutex_);
                farewell_ = reason.empty() ? "(no reason given)" : std::move(reason);
            }
            socket_.Shutdown(); // the server closes its end once it sees ours closed
            break;
        }
        Frame frame;
        frame.type = header->type;
        frame.request = header->request;
        const auto body = BodyOf(packet);
        frame.body.assign(body.begin(), body.end());
        frame.fds = std::move(fds);
        fds.clear();
        if (frame.type == FrameType::Reply) {
            std::function<void(std::optional<Frame>)> onReply;
            {
                std::lock_guard lock(mutex_);
                auto it = pending_.find(frame.request);
                if (it == pending_.end()) {
                    // A reply whose request is no longer pending is dropped; its descriptors close
                    // with the frame.
                    continue;
                }
                onReply = std::move(it->second);
                pending_.erase(it);
            }
            onReply(std::move(frame));
            continue;
        }
        if (!ProgramEvents::Contains(frame.type)) {
            continue; // nothing else of the server's is for a program
        }
        EventHandler onEvent;
        {
            std::lock_guard lock(mutex_);
            // The handler is copied under the lock and called without it, so setting a handler
            // never waits on one that is running.
            onEvent = onEvent_;
        }
        if (onEvent) {
            onEvent(frame);
        }
    }
    FailPending();
    LostHandler onLost;
    {
        std::lock_guard lock(mutex_);
        onLost = onLost_;
    }
    if (onLost) {
        onLost();
    }
}

void EndWithoutHeadUnit(const std::string& why) {
    std::fprintf(stderr, "headunit: %s; the program ends\n", why.c_str());
    // _exit runs no atexit handlers or static destructors, so all stdio streams are flushed by
    // hand first.
    std::fflush(nullptr);
    _exit(kExitWithoutHeadUnit);
}

std::shared_ptr<ServerConnection> TheServer() {
    static std::once_flag once;
    // Built once and never destroyed (see the header).
    static auto* connection = new std::shared_ptr<ServerConnection>();
    // call_once makes concurrent first callers wait for a single Connect.
    std::call_once(once, [] {
        auto path = DisplaySocketPath();
        if (!path) {
            return;
        }
        std::string why;
        *connection = ServerConnection::Connect(*path, why);
        // A failed connection to the default path, with no display named, leaves the process
        // running standalone with null.
        if (*connection || !DisplayRequested()) {
            return; // connected, or standalone unless a display was asked for
        }
        // Started for a head unit (its display given) that does not take it or is not there: it
        // ends, with the reason, rather than run unseen where nobody can reach or stop it and
        // hold what it holds (Corvina's single-instance mutex).
        EndWithoutHeadUnit(why);
    });
    return *connection;
}

} // namespace platform::connected
