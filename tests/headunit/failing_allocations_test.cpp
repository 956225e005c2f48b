// The display server when the host's memory runs out: an allocation that fails anywhere in a turn
// ends at most the client whose request it served, never the server. Every allocation of the
// operator new of this test program can be made to fail, one at a time, from the first of a turn
// on: the turn still returns, and the server serves the next client.
#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "headunit/server/display_server.h"
#include "platform/display_protocol.h"
#include "platform/display_socket.h"
#include "temp_folder.h"

namespace {

// Allocations until the one that fails; -1: none fails.
std::atomic<long> allocationsBeforeFailure{-1};

} // namespace

void* operator new(size_t size) {
    long left = allocationsBeforeFailure.load();
    while (left >= 0 && !allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// The replacement pair allocates with malloc and frees with free, which GCC cannot see through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop

namespace {

using namespace platform::display;

// A connection greeted as the control command; an invalid socket when the server does not take it.
PacketSocket Control(headunit::DisplayServer& server, const std::string& path) {
    PacketSocket socket = ConnectDisplay(path);
    if (!socket.Valid() || socket.Send(Encode(frames::Hello{kMagic, kVersion, Role::Control}, 1),
                                       {}, true) != IoResult::Done) {
        return {};
    }
    std::vector<uint8_t> packet;
    std::vector<platform::UniqueFd> fds;
    for (int turn = 0; turn < 8; ++turn) {
        server.Turn(0);
        if (socket.Receive(packet, fds, false) == IoResult::Done) {
            return socket;
        }
    }
    return {};
}

// The type of the first frame that comes within a few turns, if any.
std::optional<FrameType> Answer(headunit::DisplayServer& server, PacketSocket& socket) {
    std::vector<uint8_t> packet;
    std::vector<platform::UniqueFd> fds;
    for (int turn = 0; turn < 8; ++turn) {
        if (socket.Receive(packet, fds, false) == IoResult::Done) {
            const auto header = ParseHeader(packet);
            return header ? std::optional(header->type) : std::nullopt;
        }
        server.Turn(0);
    }
    return std::nullopt;
}

TEST(FailingAllocations, AnAllocationThatFailsInATurnNeverEndsTheServer) {
    const auto folder = testing_support::MakeTempFolder("hu-alloc");
    const std::string path = folder.Path() + "/" + kSocketName;
    headunit::DisplayServer server({path, folder.Path()});
    std::string error;
    ASSERT_TRUE(server.Listen(error)) << error;
    // Windows to list, so that the answer to the window table is built row by row.
    PacketSocket program = ConnectDisplay(path);
    ASSERT_TRUE(program.Send(Encode(frames::Hello{}, 1), {}, true) == IoResult::Done);
    server.Turn(0);
    for (uint64_t serial = 1; serial <= 20; ++serial) {
        frames::TopLevelCreated window;
        window.hwnd = uint64_t(2) << 32 | serial << 2;
        window.className = u"LISTED";
        window.rect = {0, 0, 10, 10};
        ASSERT_EQ(program.Send(Encode(window), {}, true), IoResult::Done);
    }
    server.Turn(0);

    for (long failing = 0; failing < 400; ++failing) {
        PacketSocket control = Control(server, path);
        ASSERT_TRUE(control.Valid()) << "before failure " << failing;
        ASSERT_EQ(control.Send(Encode(frames::ControlWindows{}, 2), {}, true), IoResult::Done);
        allocationsBeforeFailure = failing;
        server.Turn(0); // must return
        allocationsBeforeFailure = -1;
        const auto answer = Answer(server, control);
        // The request was served (in that turn, or in a later one when that turn was lost), or
        // its client was told why it goes.
        ASSERT_TRUE(answer) << "failure " << failing;
        EXPECT_TRUE(*answer == FrameType::Reply || *answer == FrameType::Farewell)
            << "failure " << failing;
    }
    PacketSocket last = Control(server, path);
    ASSERT_TRUE(last.Valid()) << "the server still takes clients";
    ASSERT_EQ(last.Send(Encode(frames::ControlWindows{}, 2), {}, true), IoResult::Done);
    EXPECT_EQ(Answer(server, last), FrameType::Reply) << "and serves them";
}

} // namespace
