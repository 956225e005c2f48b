// The display server at the end of its descriptors: a connection it cannot take is accepted on the
// descriptor it keeps in reserve and told why it goes, so no connection is left waiting on a
// listening socket that every poll would report readable (the server spun at 100 % there, serving
// no one). The server runs in this process under a lowered descriptor limit, and the test fills
// every descriptor left, so that accept itself fails. A program of its own, since the limit is the
// whole process's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "headunit/server/display_server.h"
#include "platform/display_protocol.h"
#include "platform/display_socket.h"
#include "platform/unique_fd.h"
#include "temp_folder.h"

namespace {

using namespace platform::display;

// The process's soft descriptor limit, lowered for one test and given back after it.
class LoweredDescriptorLimit {
public:
    explicit LoweredDescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &before_);
        rlimit lowered = before_;
        lowered.rlim_cur = std::min(soft, before_.rlim_max);
        lowered_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~LoweredDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &before_); }
    LoweredDescriptorLimit(const LoweredDescriptorLimit&) = delete;
    LoweredDescriptorLimit& operator=(const LoweredDescriptorLimit&) = delete;
    bool Lowered() const { return lowered_; }

private:
    rlimit before_{};
    bool lowered_ = false;
};

// Every descriptor the process has left, taken until released.
std::vector<platform::UniqueFd> TakeEveryDescriptorLeft() {
    std::vector<platform::UniqueFd> taken;
    for (int i = 0; i < 4096; ++i) {
        platform::UniqueFd fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!fd.Valid()) {
            break;
        }
        taken.push_back(std::move(fd));
    }
    return taken;
}

// The reason of the farewell that comes within a few of the server's turns; nothing when no
// farewell comes.
std::optional<std::string> Farewell(headunit::DisplayServer& server, PacketSocket& socket) {
    std::vector<uint8_t> packet;
    std::vector<platform::UniqueFd> fds;
    for (int turn = 0; turn < 8; ++turn) {
        server.Turn(0);
        if (socket.Receive(packet, fds, false) != IoResult::Done) {
            continue;
        }
        const auto header = ParseHeader(packet);
        if (!header || header->type != FrameType::Farewell) {
            return std::nullopt;
        }
        const auto farewell = Decode<frames::Farewell>(BodyOf(packet));
        return farewell ? std::optional(farewell->reason) : std::nullopt;
    }
    return std::nullopt;
}

TEST(OutOfDescriptors, ConnectionsAreRefusedOnTheReserveAndServedAgainOnceDescriptorsFree) {
    const auto folder = testing_support::MakeTempFolder("hu-nofile");
    const std::string path = folder.Path() + "/" + kSocketName;
    LoweredDescriptorLimit limit(128);
    ASSERT_TRUE(limit.Lowered());
    headunit::DisplayServer server({path, folder.Path()});
    std::string error;
    ASSERT_TRUE(server.Listen(error)) << error;

    // Connections that wait to be accepted, made while the test still has descriptors for them.
    std::vector<PacketSocket> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(ConnectDisplay(path));
        ASSERT_TRUE(waiting.back().Valid());
        ASSERT_EQ(waiting.back().Send(Encode(frames::Hello{}, 1), {}, true), IoResult::Done);
    }
    auto taken = TakeEveryDescriptorLeft();
    ASSERT_FALSE(taken.empty());

    for (auto& socket : waiting) {
        EXPECT_EQ(Farewell(server, socket),
                  "the head unit has no descriptor left for a connection");
    }

    // With descriptors again, the server takes and serves the next client as any other.
    taken.clear();
    PacketSocket control = ConnectDisplay(path);
    ASSERT_TRUE(control.Valid());
    ASSERT_EQ(control.Send(Encode(frames::Hello{kMagic, kVersion, Role::Control}, 1), {}, true),
              IoResult::Done);
    ASSERT_EQ(control.Send(Encode(frames::ControlWindows{}, 2), {}, true), IoResult::Done);
    std::vector<uint8_t> packet;
    std::vector<platform::UniqueFd> fds;
    std::optional<FrameType> answer; // to the window table's request, number 2
    for (int turn = 0; turn < 8 && !answer; ++turn) {
        server.Turn(0);
        while (!answer && control.Receive(packet, fds, false) == IoResult::Done) {
            const auto header = ParseHeader(packet);
            if (header && header->request == 2) {
                answer = header->type;
            }
        }
    }
    EXPECT_EQ(answer, FrameType::Reply);
}

} // namespace
