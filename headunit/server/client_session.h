// One connected client of the display server: its socket, who it is, and the packets waiting to
// go out. The server never blocks on a client: what the socket does not take now waits here.
// Whoever causes a packet pays when it cannot wait: a client that lets its own answers pile up is
// dropped, while a frame another client causes (a post, a show, a channel, pen input) is refused
// when too many wait, and that other client's call fails.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "headunit/server/peer_process.h"
#include "platform/display_protocol.h"
#include "platform/display_socket.h"

namespace headunit {

using platform::UniqueFd;
using platform::display::IoResult;
using platform::display::PacketSocket;
using platform::display::Role;

class ClientSession {
public:
    using Clock = std::chrono::steady_clock;

    // The client's own answers that may wait; beyond them it lags too far and is dropped. The
    // bytes and descriptors count also the answers with a descriptor (a screenshot's memfd, a
    // call channel) that the socket took and the client has not yet read: each holds a
    // descriptor or shared memory as long as it waits, wherever it waits. A descriptor's bytes
    // are the memory it holds (a memfd's size).
    static constexpr size_t kMaxOwnPackets = 4096;
    static constexpr size_t kMaxOwnBytes = 16 * 1024 * 1024;
    static constexpr size_t kMaxOwnDescriptors = 16;
    // Posts from others that the program has not yet reported taken from its queues, as a
    // queue of the device holds; beyond them a post to it fails with "queue full".
    static constexpr size_t kMaxPostsWaiting = 10000;
    // Frames from others that may wait here (the posts, and some room beside them), and of them
    // those that carry a descriptor (call channels), which the server holds until they leave.
    static constexpr size_t kMaxOthersPackets = kMaxPostsWaiting + 1024;
    static constexpr size_t kMaxOthersDescriptors = 64;

    enum class Cause {
        Own,   // an answer to the client's own request
        Other, // caused by another client or by the person at the head unit
    };

    ClientSession(PacketSocket socket, uint32_t id, PeerProcess process);

    uint32_t Id() const { return id_; }
    pid_t Pid() const { return process_.Pid(); }
    // The process that connected, for the power cycle's signal.
    const PeerProcess& Process() const { return process_; }
    int Fd() const { return socket_.Fd(); }
    Clock::time_point Accepted() const { return accepted_; }

    bool Greeted() const { return greeted_; }
    Role ClientRole() const { return role_; }
    // The process tag of a program (0 for the control command).
    uint32_t Tag() const { return tag_; }
    void Greet(Role role, uint32_t tag);

    // Whether a frame from another client (with a descriptor or without) would be taken now.
    bool TakesFromOthers(bool withDescriptor) const;
    // Queues a frame (sending at once when nothing waits). False for an own frame when the client
    // lags too far (drop it), for another's when it takes no more now (refuse the other's call).
    bool Queue(std::vector<uint8_t> packet, UniqueFd fd = {}, Cause cause = Cause::Own);
    // Sends what waits, as far as the socket takes it; false when the client has gone.
    bool Flush();
    bool WantsWrite() const { return !out_.empty(); }

    IoResult Receive(std::vector<uint8_t>& packet, std::vector<UniqueFd>& fds);

    // The client is dropped: what waited for it is discarded, and a last frame tells it why.
    // The session lingers until the client has read that frame and closed its end, or `patience`
    // has passed; meanwhile what the client sends is read and passed over (Drain), since closing
    // a socket with unread packets would reset the connection before the client reads why.
    void SayFarewell(const std::string& reason, Clock::duration patience);
    void Drain();
    // A dropped session that is done: without a farewell, or the client has closed its end after
    // it, or the patience has run out.
    bool Finished(Clock::time_point now) const;
    Clock::time_point FarewellDeadline() const { return farewellDeadline_; }

    // Posts delivered to the program and not yet reported taken (kept by the server).
    size_t postsWaiting = 0;
    // The program's windows and the bytes of their surfaces (kept by the server).
    size_t windows = 0;
    size_t surfaceBytes = 0;
    // Rectangles of regions its frames brought this turn (kept by the server).
    size_t regionRects = 0;
    // Names it added to the registered messages (kept by the server).
    size_t namesRegistered = 0;

    // Call channels other programs opened to this one and that it has not reported closed.
    size_t ChannelsOpen() const { return channelCallers_.size(); }
    size_t ChannelsFrom(uint32_t callerTag) const;
    void ChannelOpened(uint32_t channel, uint32_t callerTag) {
        channelCallers_[channel] = callerTag;
    }
    void ChannelClosed(uint32_t channel) { channelCallers_.erase(channel); }
    // Marked for removal: no longer a peer of anyone; gone once Finished.
    bool dropped = false;

private:
    struct Packet {
        std::vector<uint8_t> bytes;
        UniqueFd fd;
        Cause cause = Cause::Own;
        size_t descriptorBytes = 0; // what the descriptor holds
    };
    void Account(const Packet& packet, int sign);
    void Discard();
    // Whether another own answer fits beside what waits here and in the socket.
    bool OwnFits(const Packet& packet);
    // Sends one packet now; an own answer with a descriptor then waits in the socket.
    IoResult Send(const Packet& packet);
    // The client has read everything the socket held: nothing of ours waits there any more.
    void ForgetReadPackets();

    PacketSocket socket_;
    uint32_t id_;
    PeerProcess process_;
    Clock::time_point accepted_;
    bool greeted_ = false;
    Role role_ = Role::Control;
    uint32_t tag_ = 0;
    std::deque<Packet> out_;
    size_t ownPackets_ = 0;
    size_t ownBytes_ = 0;
    size_t ownDescriptors_ = 0;
    // Own answers with a descriptor that the socket took and the client may not yet have read.
    size_t unreadDescriptors_ = 0;
    size_t unreadBytes_ = 0;
    size_t othersPackets_ = 0;
    size_t othersDescriptors_ = 0;
    std::map<uint32_t, uint32_t> channelCallers_; // open channel -> its caller's tag
    bool farewell_ = false;
    bool peerClosed_ = false;
    Clock::time_point farewellDeadline_{};
};

} // namespace headunit
