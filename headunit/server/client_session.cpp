/*
 * Holds one display-server client's socket and the packets waiting to reach it, with counters that
 * bound the pile-up. Queue sends at once when nothing waits and otherwise keeps the packet in
 * order. It checks the client's own answers against the own limits, which include descriptors the
 * socket took but the client has not read, and checks frames from others against the others'
 * limits. Flush sends what waits, and Account keeps the counters in step with the queue. Once
 * dropped, the session lingers through SayFarewell and Drain until Finished.
 */
#include "headunit/server/client_session.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

namespace headunit {

namespace {

IoResult SendPacket(PacketSocket& socket, std::span<const uint8_t> bytes, const UniqueFd& fd) {
    // The array has to outlive the span handed to Send; an invalid fd sends an empty list, so no
    // descriptor is attached.
    const int fds[] = {fd.Get()};
    return socket.Send(bytes, fd.Valid() ? std::span<const int>(fds) : std::span<const int>(),
                       false);
}

// The memory a descriptor holds while it waits: a memfd's (a shared surface's) size.
size_t HeldBytes(const UniqueFd& fd) {
    struct stat info;
    // Only regular files count, and a memfd is one. Any other descriptor adds zero bytes.
    if (!fd.Valid() || fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return size_t(info.st_size);
}

} // namespace

ClientSession::ClientSession(PacketSocket socket, uint32_t id, PeerProcess process)
    : socket_(std::move(socket)), id_(id), process_(std::move(process)), accepted_(Clock::now()) {}

size_t ClientSession::ChannelsFrom(uint32_t callerTag) const {
    size_t count = 0;
    for (const auto& [channel, caller] : channelCallers_) {
        count += caller == callerTag ? 1 : 0;
    }
    return count;
}

void ClientSession::Greet(Role role, uint32_t tag) {
    greeted_ = true;
    role_ = role;
    tag_ = tag;
}

void ClientSession::Account(const Packet& packet, int sign) {
    if (packet.cause == Cause::Own) {
        ownPackets_ += sign;
        // Own bytes include the memory a descriptor holds: a 100-byte frame with a 1 MiB memfd
        // counts 1,048,676. Frames from others count packets and descriptors but no bytes.
        ownBytes_ += sign * ptrdiff_t(packet.bytes.size() + packet.descriptorBytes);
        ownDescriptors_ += packet.fd.Valid() ? sign : 0;
        return;
    }
    othersPackets_ += sign;
    othersDescriptors_ += packet.fd.Valid() ? sign : 0;
}

bool ClientSession::TakesFromOthers(bool withDescriptor) const {
    if (dropped) {
        return false;
    }
    return othersPackets_ < kMaxOthersPackets &&
           (!withDescriptor || othersDescriptors_ < kMaxOthersDescriptors);
}

void ClientSession::ForgetReadPackets() {
    int unread = 0;
    // SIOCOUTQ reports what the socket's send queue still holds. Zero means the client has read
    // everything, so the unread counts reset. The ioctl runs only while something unread is
    // counted.
    if (unreadDescriptors_ > 0 && ioctl(socket_.Fd(), SIOCOUTQ, &unread) == 0 && unread == 0) {
        unreadDescriptors_ = 0;
        unreadBytes_ = 0;
    }
}

bool ClientSession::OwnFits(const Packet& packet) {
    ForgetReadPackets();
    const size_t descriptors = packet.fd.Valid() ? 1 : 0;
    // For example, with 10 descriptors queued and 6 unread, a packet with one more descriptor
    // gives 17, over 16, so Queue returns false.
    return ownPackets_ < kMaxOwnPackets &&
           ownBytes_ + unreadBytes_ + packet.bytes.size() + packet.descriptorBytes <=
               kMaxOwnBytes &&
           ownDescriptors_ + unreadDescriptors_ + descriptors <= kMaxOwnDescriptors;
}

IoResult ClientSession::Send(const Packet& packet) {
    const IoResult sent = SendPacket(socket_, packet.bytes, packet.fd);
    // Unread counts grow only after a completed send with a descriptor. They stay until
    // ForgetReadPackets sees an empty socket queue.
    if (sent == IoResult::Done && packet.cause == Cause::Own && packet.fd.Valid()) {
        ++unreadDescriptors_;
        unreadBytes_ += packet.descriptorBytes;
    }
    return sent;
}

bool ClientSession::Queue(std::vector<uint8_t> bytes, UniqueFd fd, Cause cause) {
    if (dropped) {
        return false;
    }
    Packet packet{std::move(bytes), std::move(fd), cause, 0};
    packet.descriptorBytes = HeldBytes(packet.fd);
    if (cause == Cause::Own ? !OwnFits(packet) : !TakesFromOthers(packet.fd.Valid())) {
        return false;
    }
    // Sending directly only when nothing waits keeps packets in order; a packet sent at once never
    // touches the counters.
    if (out_.empty()) {
        const IoResult sent = Send(packet);
        if (sent == IoResult::Done) {
            return true;
        }
        if (sent != IoResult::WouldBlock) {
            return false;
        }
    }
    Account(packet, 1);
    out_.push_back(std::move(packet));
    return true;
}

bool ClientSession::Flush() {
    ForgetReadPackets();
    while (!out_.empty()) {
        Packet& packet = out_.front();
        const IoResult sent = Send(packet);
        if (sent == IoResult::WouldBlock) {
            return true;
        }
        if (sent != IoResult::Done) {
            Discard(); // the client has gone: nothing will ever be sent to it
            return false;
        }
        // Counters drop only when a packet leaves the queue, matching the increase made when it
        // was queued.
        Account(packet, -1);
        out_.pop_front();
    }
    return true;
}

IoResult ClientSession::Receive(std::vector<uint8_t>& packet, std::vector<UniqueFd>& fds) {
    return socket_.Receive(packet, fds, false);
}

void ClientSession::Discard() {
    out_.clear();
    ownPackets_ = ownBytes_ = ownDescriptors_ = othersPackets_ = othersDescriptors_ = 0;
}

void ClientSession::SayFarewell(const std::string& reason, Clock::duration patience) {
    Discard();
    farewell_ = true;
    farewellDeadline_ = Clock::now() + patience;
    const platform::display::frames::Farewell farewell{
        reason.substr(0, platform::display::kMaxTextUnits)};
    Packet packet{platform::display::Encode(farewell), UniqueFd(), Cause::Own, 0};
    // Behind what the socket already holds; the client reads those first, then why it ends.
    if (SendPacket(socket_, packet.bytes, packet.fd) == IoResult::WouldBlock) {
        out_.push_back(std::move(packet));
    }
}

void ClientSession::Drain() {
    std::vector<uint8_t> packet;
    std::vector<UniqueFd> fds;
    // At most 256 packets per call, so a client that keeps sending cannot hold up the server; what
    // is read is thrown away.
    for (int i = 0; i < 256; ++i) {
        const IoResult result = socket_.Receive(packet, fds, false);
        if (result == IoResult::WouldBlock) {
            return;
        }
        if (result == IoResult::Closed || result == IoResult::Failed) {
            peerClosed_ = true;
            return;
        }
    }
}

bool ClientSession::Finished(Clock::time_point now) const {
    // A dropped session with a farewell whose queue is empty but whose peer has not closed stays
    // until the deadline passes.
    return dropped && (!farewell_ || (out_.empty() && peerClosed_) || now >= farewellDeadline_);
}

} // namespace headunit
