#include "call_channel.h"

#include <map>

#include "platform/pointer_messages.h"
#include "waitable.h"

namespace platform::connected {

using namespace platform::display;

namespace {

// How often a waiting sender looks whether its thread was terminated (TerminateThread is
// cooperative); real time, as the wait is for another process.
constexpr int kTerminationPollMs = 20;
// Calls taken from a channel in one turn, so that one sender cannot starve the others.
constexpr int kCallsPerTurn = 64;
// Calls whose answers a channel waits for after their callers gave up; beyond them the channel
// is let go, so that a receiver that never answers costs a bounded memory.
constexpr size_t kMaxAbandoned = 64;

// The calling end of one channel: used by its thread only, so it needs no lock. Answers that come
// for an outer call while a nested one waits are kept until the outer one looks; those of calls
// whose callers gave up are dropped.
struct OutgoingChannel {
    PacketSocket socket;
    uint32_t nextCall = 1;
    bool open = true;
    std::map<uint32_t, frames::SendAnswer> answers;
    std::map<uint32_t, clock::Millis> abandoned; // by call, when it was sent

    // True when a call given up on has waited for its answer for kHungAfter.
    bool ReceiverHung() const {
        const clock::Millis now = clock::Now();
        for (const auto& [call, sentAt] : abandoned) {
            if (now > sentAt && now - sentAt >= ui::ThreadQueue::kHungAfter) {
                return true;
            }
        }
        return false;
    }

    void ReadAnswers() {
        std::vector<uint8_t> packet;
        std::vector<UniqueFd> fds;
        for (int i = 0; i < kCallsPerTurn; ++i) {
            const IoResult result = socket.Receive(packet, fds, false);
            if (result == IoResult::WouldBlock) {
                return;
            }
            if (result != IoResult::Done) {
                open = false; // gone: no answer will come
                return;
            }
            const auto header = ParseHeader(packet);
            if (!header || header->type != FrameType::SendAnswer || !fds.empty()) {
                open = false; // speaking nonsense
                return;
            }
            const auto answer = Decode<frames::SendAnswer>(BodyOf(packet));
            if (!answer) {
                open = false;
                return;
            }
            if (abandoned.erase(header->request) == 0) {
                answers[header->request] = *answer;
            }
        }
    }
};

// The calling thread's channels, by window; closed with the thread.
thread_local std::map<uint64_t, std::shared_ptr<OutgoingChannel>> channels;

std::shared_ptr<OutgoingChannel> ChannelTo(ServerConnection& server, uint64_t hwnd) {
    if (auto it = channels.find(hwnd); it != channels.end()) {
        if (it->second->open) {
            return it->second;
        }
        channels.erase(it);
    }
    std::vector<UniqueFd> fds;
    const auto answer = server.Ask(frames::OpenChannel{hwnd}, &fds);
    if (!answer || !answer->ok || fds.size() != 1) {
        return nullptr; // no such window
    }
    auto channel = std::make_shared<OutgoingChannel>();
    channel->socket = PacketSocket(std::move(fds[0]));
    channels[hwnd] = channel;
    return channel;
}

} // namespace

ui::RemoteAnswer CallRemote(ServerConnection& server, const RemoteCall& c) {
    constexpr ui::RemoteAnswer kNoWindow{ERROR_INVALID_WINDOW_HANDLE, 0};
    constexpr ui::RemoteAnswer kTimedOut{ERROR_TIMEOUT, 0};
    const auto value = uint64_t(reinterpret_cast<uintptr_t>(c.hwnd));
    auto channel = ChannelTo(server, value);
    if (!channel) {
        return kNoWindow;
    }
    if (c.abortIfHung) {
        channel->ReadAnswers();
        if (channel->ReceiverHung()) {
            return kTimedOut;
        }
    }
    const uint32_t call = channel->nextCall++;
    if (channel->nextCall == 0) {
        channel->nextCall = 1;
    }
    const frames::Send send{value,
                            c.message,
                            c.wParam,
                            int64_t(c.lParam),
                            c.hasCopyData,
                            c.copyDataCode,
                            std::vector<uint8_t>(c.copyData.begin(), c.copyData.end())};
    // Sent without waiting when the call has a deadline: a receiver that reads nothing must not
    // hold the caller past it.
    const bool bounded = c.deadline != clock::kForever;
    const IoResult sent = channel->socket.Send(Encode(send, call), {}, !bounded);
    if (sent == IoResult::WouldBlock) {
        return kTimedOut;
    }
    if (sent != IoResult::Done) {
        channel->open = false;
        return kNoWindow;
    }
    const clock::Millis sentAt = clock::Now();
    const auto queue = ui::ThreadQueue::Current();
    for (;;) {
        if (auto it = channel->answers.find(call); it != channel->answers.end()) {
            const frames::SendAnswer answer = it->second;
            channel->answers.erase(it);
            if (!answer.delivered) {
                return kNoWindow;
            }
            return ui::RemoteAnswer{ERROR_SUCCESS, LRESULT(answer.result)};
        }
        if (!channel->open) {
            return kNoWindow; // the receiving program has gone
        }
        const clock::Millis now = clock::Now();
        if (bounded && now >= c.deadline) {
            channel->abandoned[call] = sentAt;
            if (channel->abandoned.size() > kMaxAbandoned) {
                channel->open = false;
            }
            return kTimedOut;
        }
        int slice = kTerminationPollMs;
        if (bounded) {
            slice = int(std::min<clock::Millis>(clock::Millis(slice), c.deadline - now));
        }
        queue->AnswerSends();
        if (queue->WaitForDescriptor(channel->socket.Fd(), slice)) {
            channel->ReadAnswers();
        }
        CheckTerminated();
    }
}

// Only a window of this thread takes a send; a window that has gone takes nothing. A WM_COPYDATA
// comes with its bytes, and no other message whose parameters are addresses comes at all: a
// number from another process never becomes an address here.
bool IncomingChannel::Acceptable(const frames::Send& send, ui::ThreadQueue& queue) const {
    const bool copyData = send.message == WM_COPYDATA;
    const bool acceptable =
        copyData ? send.hasCopyData : !send.hasCopyData && !CarriesPointer(send.message);
    return acceptable && queueOf_(reinterpret_cast<HWND>(uintptr_t(send.hwnd))).get() == &queue;
}

void IncomingChannel::Answer(uint32_t call, bool delivered, int64_t result) {
    const auto answer = Encode(frames::SendAnswer{delivered, result}, call);
    std::lock_guard lock(writeMutex_);
    // Never waits: a caller that does not read its answers loses its channel (its sends then
    // fail as to a vanished window) rather than stopping this thread. A caller that has gone
    // meanwhile is no error here.
    if (socket_.Send(answer, {}, false) == IoResult::WouldBlock) {
        socket_.Shutdown();
    }
}

bool IncomingChannel::Read(ui::ThreadQueue& queue) {
    std::vector<uint8_t> packet;
    std::vector<UniqueFd> fds;
    for (int i = 0; i < kCallsPerTurn; ++i) {
        const IoResult result = socket_.Receive(packet, fds, false);
        if (result == IoResult::WouldBlock) {
            return true;
        }
        auto header = result == IoResult::Done ? ParseHeader(packet) : std::nullopt;
        // A channel carries calls and nothing else; anything else closes it.
        if (!header || header->type != FrameType::Send || !fds.empty()) {
            socket_.Shutdown();
            return false;
        }
        const uint32_t call = header->request;
        auto send = Decode<frames::Send>(BodyOf(packet));
        if (!send || !Acceptable(*send, queue)) {
            Answer(call, false, 0);
            continue;
        }
        auto sent = std::make_shared<ui::SentMessage>();
        sent->hwnd = reinterpret_cast<HWND>(uintptr_t(send->hwnd));
        sent->message = send->message;
        sent->wParam = WPARAM(send->wParam);
        sent->lParam = LPARAM(send->lParam);
        sent->answer = [self = shared_from_this(), call](LRESULT answer) {
            self->Answer(call, true, answer);
        };
        if (send->hasCopyData) {
            auto payload =
                ui::MakeCopyDataPayload(ULONG_PTR(send->copyDataCode), std::move(send->copyData));
            sent->lParam = reinterpret_cast<LPARAM>(&payload->data);
            sent->payload = payload;
        }
        if (!queue.DeliverSend(sent)) {
            Answer(call, false, 0); // the thread is ending
        }
    }
    return true;
}

} // namespace platform::connected
