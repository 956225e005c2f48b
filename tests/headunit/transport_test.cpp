// The server's socket: a private place, one server per socket, and a client that sends what the
// protocol does not allow is dropped while the others go on.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "headunit_fixture.h"
#include "platform/display_protocol.h"
#include "platform/display_socket.h"

namespace {

using headunit_testing::HeadUnitTest;
using headunit_testing::Process;
using headunit_testing::Spawn;
using headunit_testing::WaitExit;
using headunit_testing::WaitUntil;
using namespace platform::display;

class Transport : public HeadUnitTest {};

std::vector<uint8_t> Greeting() {
    return Encode(frames::Hello{}, 1);
}

// A window registration of a program with process tag `tag`.
std::vector<uint8_t> WindowFrame(uint32_t tag, bool hasSurface) {
    frames::TopLevelCreated frame;
    // The tag fills the upper 32 bits and 0x100 the lower, so tag 3 gives 0x0000000300000100; the
    // case with another process's tag relies on the server checking that upper half.
    frame.hwnd = uint64_t(tag) << 32 | 0x100;
    frame.className = u"BAD";
    frame.rect = {0, 0, 10, 10};
    frame.visible = true;
    frame.hasSurface = hasSurface;
    frame.width = 10;
    frame.height = 10;
    return Encode(frame);
}

// True when the server drops the connection (within the patience): it says why in a last frame,
// or closes at once.
bool ClosedByServer(PacketSocket& socket) {
    std::vector<uint8_t> packet;
    std::vector<UniqueFd> fds;
    return WaitUntil([&] {
        // A zero timeout makes each check return at once, leaving the waiting to WaitUntil.
        pollfd p{socket.Fd(), POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) {
            return false;
        }
        IoResult result;
        // Drains every queued packet: a Farewell anywhere ends the check with true, and the first
        // result other than Done stops the loop.
        do {
            result = socket.Receive(packet, fds, false);
            auto header = result == IoResult::Done ? ParseHeader(packet) : std::nullopt;
            if (header && header->type == FrameType::Farewell) {
                return true;
            }
        } while (result == IoResult::Done); // the welcome, if any
        // Without a Farewell only a closed socket counts; any other result lets WaitUntil check
        // again.
        return result == IoResult::Closed;
    });
}

TEST_F(Transport, RuntimeFolderAndSocketArePrivate) {
    ASSERT_TRUE(StartServer());
    struct stat folder;
    struct stat file;
    ASSERT_EQ(stat(runtime.c_str(), &folder), 0);
    ASSERT_EQ(stat(socket.c_str(), &file), 0);
    // Only permission bits are compared: the folder must be exactly read, write and search for the
    // owner, and the socket must grant group and others nothing.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(S_ISSOCK(file.st_mode));
    EXPECT_EQ(file.st_mode & 0077, 0u) << "nobody but the owner may connect";

    // A second server at the same socket is refused; the first goes on.
    auto second = Spawn({HEADUNIT_PROGRAM, "serve", "--headless", "--no-install", "--root",
                         root.Host(), "--runtime", runtime},
                        runtime + "/second.out");
    ASSERT_TRUE(second);
    // The second server must exit with status 1 and name the reason in its output.
    EXPECT_EQ(WaitExit(*second), 1);
    EXPECT_NE(headunit_testing::ReadText(runtime + "/second.out").find("already serves"),
              std::string::npos);
    EXPECT_TRUE(Control().Windows()) << "the first server still answers";
}

TEST_F(Transport, MalformedClientsAreDroppedWhileOthersGoOn) {
    ASSERT_TRUE(StartServer());
    auto& good = StartClient("window GOOD 0 0 100 100 00ff00; loop");
    ASSERT_TRUE(WaitForLine(good, "looping"));
    ASSERT_TRUE(WaitForPixel(50, 50, 0x00ff00));

    // Greeted clients get process tags 2, 3, ... in order; GOOD has 2.
    struct Case {
        const char* what;
        bool greet;
        std::function<void(PacketSocket&, uint32_t tag)> send;
    };
    auto packet = [](std::vector<uint8_t> bytes) {
        // Wraps fixed bytes into a sender that ignores the tag; the send result is not checked.
        return [bytes](PacketSocket& s, uint32_t) { s.Send(bytes, {}, true); };
    };
    auto lying = Encode(frames::FindWindow{}, 5);
    // Overwrites the first byte of a valid request so that the length the header declares no
    // longer matches the packet.
    lying[0] = 99;
    const auto request = Encode(frames::FindWindow{}, 5);
    const auto wrongMagic = Encode(frames::Hello{0x12345678}, 1);
    FrameWriter hugeText(FrameType::FindWindow, 6);
    // After one byte, a 32-bit length of 0xFFFFFFFF, more than any frame can carry.
    hugeText.U8(1).U32(0xFFFFFFFF);
    FrameWriter trailing(FrameType::ReleasePen);
    // One byte appended to a ReleasePen frame, the leftover the case is named for.
    trailing.U8(0);

    const Case cases[] = {
        {"bytes without a header", false, packet({0xde, 0xad, 0xbe, 0xef})},
        {"a header whose length lies", false, packet(lying)},
        {"a packet beyond the frame limit", false,
         [](PacketSocket& s, uint32_t) {
             // Around PacketSocket, which refuses to send it.
             const std::vector<uint8_t> huge(kMaxFrameBytes + 100, 0);
             // The raw send call on the socket's descriptor; the assertion only checks that the
             // kernel took the whole packet.
             ASSERT_EQ(send(s.Fd(), huge.data(), huge.size(), 0), ssize_t(huge.size()));
         }},
        {"a request before the greeting", false, packet(request)},
        {"a greeting of another protocol", false, packet(wrongMagic)},
        {"a text longer than the frame", true, packet(hugeText.Finish())},
        {"a region of more rectangles than a frame holds", true,
         [&](PacketSocket& s, uint32_t tag) {
             FrameWriter f(FrameType::SurfaceDamaged);
             // Declares 100000 rectangles for the window of the sender's own tag but sends none of
             // them.
             f.U64(uint64_t(tag) << 32 | 0x100).U32(100000);
             s.Send(f.Finish(), {}, true);
         }},
        {"bytes left over after the fields", true, packet(trailing.Finish())},
        {"a window with another process's tag", true,
         [](PacketSocket& s, uint32_t) { s.Send(WindowFrame(2, false), {}, true); }},
        {"a surface that is no sealed shared memory", true,
         [&](PacketSocket& s, uint32_t tag) {
             const std::string path = runtime + "/plain-file";
             // A plain file, neither shared memory nor sealed, passed as the surface of a window
             // that claims one.
             UniqueFd file(open(path.c_str(), O_RDWR | O_CREAT, 0600));
             ASSERT_EQ(ftruncate(file.Get(), 400), 0);
             const int fds[] = {file.Get()};
             s.Send(WindowFrame(tag, true), fds, true);
         }},
    };
    // Each case uses a fresh connection, so one drop cannot hide another, and each greeted case
    // takes the next tag.
    for (const Case& c : cases) {
        PacketSocket bad = ConnectDisplay(socket);
        ASSERT_TRUE(bad.Valid()) << c.what;
        uint32_t tag = 0;
        if (c.greet) {
            ASSERT_EQ(bad.Send(Greeting(), {}, true), IoResult::Done);
            std::vector<uint8_t> welcome;
            std::vector<UniqueFd> fds;
            // A blocking receive of the welcome, whose Hello answer gives the tag that the case's
            // frame uses.
            ASSERT_EQ(bad.Receive(welcome, fds, true), IoResult::Done) << c.what;
            const auto answer = Decode<frames::Hello::Answer>(BodyOf(welcome));
            ASSERT_TRUE(answer) << c.what;
            tag = answer->tag;
        }
        c.send(bad, tag);
        EXPECT_TRUE(ClosedByServer(bad)) << c.what;
    }
    // Checked after every drop, so a window registered by any dropped client must be gone.
    EXPECT_FALSE(WindowOfClass(u"BAD")) << "nothing of the dropped clients stays";
    EXPECT_TRUE(WindowOfClass(u"GOOD")) << "the good client goes on";
    EXPECT_EQ(PixelAt(50, 50), 0x00ff00u);
    // A new client can still post to GOOD and GOOD receives the message, so the server kept
    // serving through all the drops.
    auto& poster = StartClient("post GOOD 0x8020 1 1");
    EXPECT_TRUE(WaitForLine(poster, "post 0x8020 -> 1 error 0"));
    EXPECT_TRUE(WaitForLine(good, "got 0x8020 w=1 l=1"));
}

} // namespace
