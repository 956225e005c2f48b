#include "headunit/server/client_session.h"

namespace headunit {

ClientSession::ClientSession(PacketSocket socket, uint32_t id, pid_t pid)
    : socket_(std::move(socket)), id_(id), pid_(pid) {}

void ClientSession::Greet(Role role, uint32_t tag) {
    greeted_ = true;
    role_ = role;
    tag_ = tag;
}

bool ClientSession::Queue(FrameWriter& frame, UniqueFd fd) {
    if (dropped) {
        return false;
    }
    Packet packet{frame.Finish(), std::move(fd)};
    if (out_.empty()) {
        const int fds[] = {packet.fd.Get()};
        const auto sent = socket_.Send(packet.bytes, packet.fd.Valid() ? std::span<const int>(fds)
                                                                       : std::span<const int>(),
                                       false);
        if (sent == IoResult::Done) {
            return true;
        }
        if (sent != IoResult::WouldBlock) {
            return false;
        }
    }
    if (out_.size() >= kMaxQueuedPackets || outBytes_ + packet.bytes.size() > kMaxQueuedBytes) {
        return false;
    }
    outBytes_ += packet.bytes.size();
    out_.push_back(std::move(packet));
    return true;
}

bool ClientSession::Flush() {
    while (!out_.empty()) {
        Packet& packet = out_.front();
        const int fds[] = {packet.fd.Get()};
        const auto sent = socket_.Send(packet.bytes, packet.fd.Valid() ? std::span<const int>(fds)
                                                                       : std::span<const int>(),
                                       false);
        if (sent == IoResult::WouldBlock) {
            return true;
        }
        if (sent != IoResult::Done) {
            return false;
        }
        outBytes_ -= packet.bytes.size();
        out_.pop_front();
    }
    return true;
}

IoResult ClientSession::Receive(std::vector<uint8_t>& packet, std::vector<UniqueFd>& fds) {
    return socket_.Receive(packet, fds, false);
}

} // namespace headunit
