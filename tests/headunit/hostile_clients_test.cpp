// Clients that do not use the platform layer, or use it carelessly: a program never acts as the
// control command; messages whose parameters would be addresses never reach a program; whoever
// floods a queue pays for it, not the receiver; a dropped program learns why; connections beyond
// the bound are refused at once.
#include <fcntl.h>
#include <linux/sched.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "headunit/server/client_session.h"
#include "headunit/server/display_server.h"
#include "headunit_fixture.h"
#include "platform/display_protocol.h"
#include "raw_program.h"

namespace {

using headunit_testing::Call;
using headunit_testing::HeadUnitTest;
using headunit_testing::RawProgram;
using headunit_testing::ReadText;
using headunit_testing::WaitUntil;
using platform::display::ConnectDisplay;
using platform::display::Decode;
using platform::display::Encode;
using platform::display::FrameType;
using platform::display::FrameWriter;
using platform::display::PacketSocket;
using platform::display::PostStatus;

class HostileClients : public HeadUnitTest {};

// The first frame the server sends after a request: the reason when it is a Farewell.
std::optional<std::string> FarewellAfter(PacketSocket& socket, std::vector<uint8_t> packet) {
    if (socket.Send(packet, {}, true) != platform::display::IoResult::Done) {
        return std::nullopt;
    }
    auto answer = headunit_testing::ReceiveFrame(socket);
    if (!answer || answer->header.type != FrameType::Farewell) {
        return std::nullopt;
    }
    const auto why = Decode<platform::display::frames::Farewell>(answer->body);
    return why ? std::optional(why->reason) : std::nullopt;
}

// A connection greeted as the control command, without the control client (which cannot send a
// program's frames at all).
std::optional<PacketSocket> RawControl(const std::string& socketPath) {
    PacketSocket socket = ConnectDisplay(socketPath);
    const platform::display::frames::Hello hello{
        platform::display::kMagic, platform::display::kVersion, platform::display::Role::Control};
    if (!socket.Valid() ||
        socket.Send(Encode(hello, 1), {}, true) != platform::display::IoResult::Done) {
        return std::nullopt;
    }
    auto welcome = headunit_testing::ReceiveFrame(socket);
    if (!welcome || welcome->header.type != FrameType::Reply) {
        return std::nullopt;
    }
    return socket;
}

TEST_F(HostileClients, AProgramThatSendsAControlFrameIsDroppedAndNothingHappens) {
    ASSERT_TRUE(StartServer({"--no-install", "--demo-disk"}));
    auto& sink = StartClient("window SINK 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(sink, "looping"));
    const auto logBefore = Control().McuLog();
    ASSERT_TRUE(logBefore);

    platform::display::ControlRequests::ForEach([&]<class F>() {
        const std::string what = "frame " + std::to_string(uint16_t(F::kType));
        auto program = RawProgram::Connect(socket);
        ASSERT_TRUE(program) << what;
        EXPECT_EQ(FarewellAfter(program->Socket(), Encode(F{}, 2)),
                  what + " is the control command's, not a program's")
            << "dropped with a reason, never answered";
    });

    // None of them acted: no tap reached the sink, no report or value reached the MCU, the disk
    // is still in and no power cycle ended the sink.
    EXPECT_EQ(Control().McuLog(), logBefore);
    EXPECT_TRUE(std::filesystem::is_directory(root.Host() + "/USBDisk"));
    EXPECT_TRUE(WindowOfClass(u"SINK"));
    EXPECT_FALSE(LineStartingWith(sink, "pen")) << ReadText(sink.output);
}

TEST_F(HostileClients, TheControlCommandCannotSendAProgramFrame) {
    ASSERT_TRUE(StartServer());
    platform::display::ProgramRequests::ForEach([&]<class F>() {
        const std::string what = "frame " + std::to_string(uint16_t(F::kType));
        auto control = RawControl(socket);
        ASSERT_TRUE(control) << what;
        EXPECT_EQ(FarewellAfter(*control, Encode(F{}, 2)),
                  what + " is a program's, not the control command's");
    });
    EXPECT_TRUE(Control().Windows()) << "the server goes on";
}

// What a wild pointer looks like; any of these taken as an address crashes the receiver.
constexpr int64_t kWild = 0x4141414141;

TEST_F(HostileClients, MessagesCarryingAddressesNeverReachAStandIn) {
    ASSERT_TRUE(
        StartServer({"--launch", "\\Programs\\Tavrin.exe 3", "--launch",
                     "\\Programs\\Quenmar.exe Y 1", "--launch", "\\Programs\\Dorvel.exe Y"}))
        << ReadText(runtime + "/server.out");
    const char16_t* standIns[] = {u"TAVRIN", u"QUENMAR", u"DORVEL"};
    for (const char16_t* standIn : standIns) {
        ASSERT_TRUE(WaitUntil([&] { return WindowOfClass(standIn).has_value(); }))
            << ReadText(runtime + "/server.out");
    }
    auto raw = RawProgram::Connect(socket);
    ASSERT_TRUE(raw);

    const UINT pointerMessages[] = {WM_COPYDATA, WM_TIMER,  WM_SETTEXT,
                                    WM_GETTEXT,  WM_CREATE, WM_NCCREATE};
    const uint8_t bytes[] = {1, 2, 3};
    uint32_t call = 1;
    for (const char16_t* standIn : standIns) {
        const uint64_t hwnd = WindowOfClass(standIn)->hwnd;
        const std::string name(standIn, standIn + std::char_traits<char16_t>::length(standIn));
        auto channel = raw->OpenChannel(hwnd);
        ASSERT_TRUE(channel.Valid()) << name;
        for (const UINT message : pointerMessages) {
            const std::string what = name + " message " + std::to_string(message);
            EXPECT_EQ(raw->Post(hwnd, message, uint64_t(kWild), kWild), PostStatus::Refused)
                << what;
            auto answer = Call(channel, call++, hwnd, message, uint64_t(kWild), kWild);
            ASSERT_TRUE(answer) << what;
            EXPECT_FALSE(answer->delivered) << what << ": sent without bytes";
        }
        auto disguised = Call(channel, call++, hwnd, WM_USER + 1, 0, kWild, true, bytes);
        ASSERT_TRUE(disguised) << name;
        EXPECT_FALSE(disguised->delivered) << name << ": bytes come only with WM_COPYDATA";

        // Still running and answering.
        auto alive = Call(channel, call++, hwnd, WM_USER + 1, 0, 0);
        ASSERT_TRUE(alive) << name;
        EXPECT_TRUE(alive->delivered) << name;
        EXPECT_EQ(raw->Post(hwnd, WM_USER + 2, 7, 9), PostStatus::Delivered) << name;
        const std::string log = runtime + "/" + name + ".log";
        EXPECT_TRUE(WaitUntil([&] {
            return ReadText(log).find("received message 1026 wParam=7 lParam=9") !=
                   std::string::npos;
        })) << ReadText(log);
    }
    for (const char16_t* standIn : standIns) {
        EXPECT_TRUE(WindowOfClass(standIn)) << "no stand-in went down";
    }
}

TEST_F(HostileClients, AFullQueueFailsThePosterWhileAStoppedReceiverLivesOn) {
    ASSERT_TRUE(StartServer());
    auto& sink = StartClient("window SINK 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(sink, "looping"));
    const uint64_t hwnd = WindowOfClass(u"SINK")->hwnd;
    auto flooder = RawProgram::Connect(socket);
    ASSERT_TRUE(flooder);

    ASSERT_EQ(kill(sink.pid, SIGSTOP), 0);
    size_t delivered = 0;
    PostStatus status = PostStatus::Delivered;
    // Bounded: twice what a queue holds.
    for (size_t i = 0; i < 2 * headunit::ClientSession::kMaxPostsWaiting; ++i) {
        status = flooder->Post(hwnd, WM_USER + 1, i, 0);
        if (status != PostStatus::Delivered) {
            break;
        }
        ++delivered;
    }
    EXPECT_EQ(status, PostStatus::QueueFull);
    EXPECT_EQ(delivered, headunit::ClientSession::kMaxPostsWaiting);
    auto& poster = StartClient("post SINK 0x401 5 5");
    EXPECT_TRUE(WaitForLine(poster, "post 0x401 -> 0 error 1816"))
        << "ERROR_NOT_ENOUGH_QUOTA, as on the device";
    EXPECT_TRUE(WindowOfClass(u"SINK")) << "the receiver stays";

    ASSERT_EQ(kill(sink.pid, SIGCONT), 0);
    EXPECT_TRUE(WaitForLine(sink, "got 0x401 w=" + std::to_string(delivered - 1) + " l=0"))
        << "it takes every post it was given";
    EXPECT_TRUE(WaitUntil([&] {
        return flooder->Post(hwnd, WM_USER + 2, 1, 2) == PostStatus::Delivered;
    })) << "and takes posts again once it has taken them";
    EXPECT_TRUE(WaitForLine(sink, "got 0x402 w=1 l=2"));
}

TEST_F(HostileClients, APeerThatDoesNotReadItsAnswersLosesItsChannel) {
    ASSERT_TRUE(StartServer());
    auto& sink = StartClient("window SINK 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(sink, "looping"));
    const uint64_t hwnd = WindowOfClass(u"SINK")->hwnd;
    auto careless = RawProgram::Connect(socket);
    ASSERT_TRUE(careless);
    auto channel = careless->OpenChannel(hwnd);
    ASSERT_TRUE(channel.Valid());

    // Sends without reading an answer, as fast as the channel takes them, until it closes.
    uint32_t call = 0;
    EXPECT_TRUE(WaitUntil([&] {
        for (int i = 0; i < 64; ++i) {
            ++call;
            const platform::display::frames::Send send{hwnd, WM_USER + 3, call};
            const auto sent = channel.Send(Encode(send, call), {}, false);
            if (sent == platform::display::IoResult::WouldBlock) {
                return false;
            }
            if (sent != platform::display::IoResult::Done) {
                return true;
            }
        }
        return false;
    })) << "the receiver closed the channel rather than wait for its reader";

    // The receiver's thread never stopped: another program's send is answered.
    auto& sender = StartClient("send SINK 0x8011 5 6");
    EXPECT_TRUE(WaitForLine(sender, "send 0x8011 -> 21 error 0"));
}

TEST_F(HostileClients, ADroppedProgramIsToldWhy) {
    ASSERT_TRUE(StartServer());
    auto& hoarder = StartClient("windows 300; loop");
    EXPECT_TRUE(
        WaitForLine(hoarder, "the display server dropped this program: more than 256 windows"));
    EXPECT_TRUE(WaitForLine(hoarder, "loop ended")) << "its windows are gone, and so is its loop";
    EXPECT_FALSE(WindowOfClass(u"MANY"));

    auto raw = RawProgram::Connect(socket);
    ASSERT_TRUE(raw);
    FrameWriter trailing(FrameType::ReleasePen);
    trailing.U8(0);
    ASSERT_EQ(raw->Socket().Send(trailing.Finish(), {}, true), platform::display::IoResult::Done);
    auto farewell = headunit_testing::ReceiveFrame(raw->Socket());
    ASSERT_TRUE(farewell);
    EXPECT_EQ(farewell->header.type, FrameType::Farewell);
    const auto why = Decode<platform::display::frames::Farewell>(farewell->body);
    ASSERT_TRUE(why);
    EXPECT_EQ(why->reason, "a frame of type 15 that breaks the protocol");
}

// A window registration of a raw program; with `surfaceSide`, a sealed memfd of that square
// surface travels with it (never touched, so it costs no memory).
bool MakeWindow(RawProgram& program, uint32_t serial, int surfaceSide = 0) {
    platform::display::frames::TopLevelCreated frame;
    frame.hwnd = uint64_t(program.Tag()) << 32 | uint64_t(serial) << 2;
    frame.className = u"PILE";
    frame.rect = {0, 0, 1, 1};
    frame.hasSurface = surfaceSide > 0;
    frame.width = frame.height = surfaceSide;
    platform::UniqueFd memory;
    if (surfaceSide > 0) {
        memory.Reset(memfd_create("pile", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        const off_t bytes = off_t(surfaceSide) * surfaceSide * 4;
        if (!memory.Valid() || ftruncate(memory.Get(), bytes) != 0 ||
            fcntl(memory.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0) {
            return false;
        }
    }
    const int fds[] = {memory.Get()};
    return program.Socket().Send(Encode(frame), memory.Valid() ? fds : std::span<const int>(),
                                 true) == platform::display::IoResult::Done;
}

// Whether the server has handled all the program sent so far: its frames are handled in order,
// so the answer to a request comes after them.
bool Handled(RawProgram& program) {
    return program.Request(Encode(platform::display::frames::QueryWindow{})).has_value();
}

// The server's mappings of shared memory: its window surfaces, of which (with all its others) the
// host allows a process some 65,000. The others, its libraries' and its allocator's, are counted
// out: how many the allocator makes is its own affair, and a sanitizer's makes many as the heap
// grows.
size_t SurfaceMappings(pid_t pid) {
    std::istringstream maps(ReadText("/proc/" + std::to_string(pid) + "/maps"));
    size_t count = 0;
    for (std::string line; std::getline(maps, line);) {
        count += line.find("/memfd:") != std::string::npos; // shared memory: surfaces
    }
    return count;
}

TEST_F(HostileClients, WindowsAndTheirSurfacesAreBoundedInAllNotOnlyPerClient) {
    ASSERT_TRUE(StartServer());
    // 16 programs of 256 windows each fill the head unit; the 17th's first window is one too many.
    std::vector<RawProgram> piles;
    for (int i = 0; i < 17; ++i) {
        auto program = RawProgram::Connect(socket);
        ASSERT_TRUE(program);
        const uint32_t count = i < 16 ? 256 : 1;
        for (uint32_t serial = 1; serial <= count; ++serial) {
            ASSERT_TRUE(MakeWindow(*program, serial, 1));
        }
        ASSERT_TRUE(i == 16 || Handled(*program));
        piles.push_back(std::move(*program));
    }
    EXPECT_EQ(FarewellAfter(piles.back().Socket(), Encode(platform::display::frames::ReleasePen{})),
              "the head unit holds no more windows (4096 in all)");
    auto rows = Control().Windows();
    ASSERT_TRUE(rows) << "the server answers a look at its window table";
    EXPECT_LE(SurfaceMappings(server->pid), 4096u) << "one mapping a window at most";

    // One more window than a program may have ends that program alone.
    piles.clear(); // their windows go, and make room
    ASSERT_TRUE(WaitUntil([&] {
        auto left = Control().Windows();
        return left && left->empty();
    }));
    auto greedy = RawProgram::Connect(socket);
    ASSERT_TRUE(greedy);
    for (uint32_t serial = 1; serial <= 257; ++serial) {
        ASSERT_TRUE(MakeWindow(*greedy, serial));
    }
    EXPECT_EQ(FarewellAfter(greedy->Socket(), Encode(platform::display::frames::ReleasePen{})),
              "more than 256 windows");
}

TEST_F(HostileClients, SurfaceBytesAreBoundedPerClientAndInAll) {
    ASSERT_TRUE(StartServer());
    constexpr int kSide = 4096; // 64 MiB, the largest surface there is
    auto twice = RawProgram::Connect(socket);
    ASSERT_TRUE(twice);
    ASSERT_TRUE(MakeWindow(*twice, 1, kSide));
    ASSERT_TRUE(MakeWindow(*twice, 2, kSide));
    EXPECT_EQ(FarewellAfter(twice->Socket(), Encode(platform::display::frames::ReleasePen{})),
              "more than 64 MiB of window surfaces");

    std::vector<RawProgram> holders;
    for (int i = 0; i < 9; ++i) {
        auto program = RawProgram::Connect(socket);
        ASSERT_TRUE(program);
        ASSERT_TRUE(MakeWindow(*program, 1, kSide));
        ASSERT_TRUE(i == 8 || Handled(*program));
        holders.push_back(std::move(*program));
    }
    EXPECT_EQ(
        FarewellAfter(holders.back().Socket(), Encode(platform::display::frames::ReleasePen{})),
        "the head unit holds no more window surfaces (512 MiB in all)");
    auto rows = Control().Windows();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 8u) << "the other eight keep theirs";
}

// Clients that stream large regions at once. Under the sanitizers the server's region work is
// a hundred times dearer (this test took 46 s against 0.5 s), and a turn that serves four such
// clients outlasts the patience of a connection's greeting answer on a loaded machine: there one
// client streams, and the tap must still pass it.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kFlooders = 1;
#else
constexpr int kFlooders = 4;
#endif

TEST_F(HostileClients, ClientsStreamingLargeRegionsDoNotHoldOthersBack) {
    ASSERT_TRUE(StartServer());
    auto& sink = StartClient("window SINK 0 0 100 100 ff0000; loop");
    ASSERT_TRUE(WaitForLine(sink, "looping"));
    // Damage of 1,024 rectangles, the most a frame carries, that overlap in a staircase with an
    // edge of their own each: each frame makes the server build a region of them, of some 2,000
    // bands.
    std::vector<platform::Rect> rects;
    for (int i = 0; i < int(platform::display::kMaxRegionRects); ++i) {
        const int left = i * 37 % 700;
        rects.push_back({left, i, left + 100, i + 400});
    }
    // Threads that stop and join on every way out of the test, a failed assertion included.
    std::vector<std::jthread> flooders;
    for (int i = 0; i < kFlooders; ++i) {
        auto program = RawProgram::Connect(socket);
        ASSERT_TRUE(program) << "flooder " << i << " is taken while the others stream";
        ASSERT_TRUE(MakeWindow(*program, 1));
        FrameWriter frame(FrameType::SurfaceDamaged);
        frame.U64(uint64_t(program->Tag()) << 32 | 4).U32(uint32_t(rects.size()));
        for (const platform::Rect& r : rects) {
            frame.RectField(r);
        }
        flooders.emplace_back(
            [packet = frame.Finish(), p = std::move(*program)](std::stop_token stop) mutable {
                while (!stop.stop_requested()) {
                    const auto sent = p.Socket().Send(packet, {}, false);
                    if (sent == platform::display::IoResult::WouldBlock) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    } else if (sent != platform::display::IoResult::Done) {
                        return; // dropped: nothing more to stream
                    }
                }
            });
    }
    // The person at the head unit taps the sink while they stream: the tap reaches it.
    ASSERT_TRUE(Control().Pen(50, 50, platform::display::PenAction::Tap));
    EXPECT_TRUE(WaitForLine(sink, "pen down 50 50"));
}

// A process that connects and greets as a program, hands its connection to this process and
// ends; its pid is then free. Nothing when that fails.
std::optional<std::pair<PacketSocket, pid_t>> HandedOverConnection(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const std::vector<uint8_t> hello = Encode(platform::display::frames::Hello{}, 1);
    int pass[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pass) != 0) {
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only system calls here: this process may have had threads.
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        uint8_t welcome[256];
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            send(fd, hello.data(), hello.size(), 0) != ssize_t(hello.size()) ||
            recv(fd, welcome, sizeof welcome, 0) <= 0) {
            _exit(1);
        }
        char byte = 0;
        iovec io{&byte, 1};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
        _exit(sendmsg(pass[1], &message, 0) == 1 ? 0 : 1);
    }
    close(pass[1]);
    platform::UniqueFd from(pass[0]);
    char byte = 0;
    iovec io{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const bool received = child > 0 && recvmsg(from.Get(), &message, MSG_CMSG_CLOEXEC) == 1 &&
                          CMSG_FIRSTHDR(&message) != nullptr;
    int status = 0;
    if (child > 0) {
        waitpid(child, &status, 0);
    }
    if (!received) {
        return std::nullopt;
    }
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(CMSG_FIRSTHDR(&message)), sizeof fd);
    return std::pair(PacketSocket(platform::UniqueFd(fd)), child);
}

// A process that waits, started with the given pid (clone3's set_tid, which needs the right to
// administer the pid namespace); 0 when the pid cannot be had.
pid_t ProcessWithPid(pid_t pid) {
    clone_args arguments{};
    arguments.exit_signal = SIGCHLD;
    arguments.set_tid = uint64_t(reinterpret_cast<uintptr_t>(&pid));
    arguments.set_tid_size = 1;
    const long child = syscall(SYS_clone3, &arguments, sizeof arguments);
    if (child == 0) {
        execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child > 0 ? pid_t(child) : 0;
}

TEST_F(HostileClients, ThePowerCycleEndsTheProcessThatConnectedNeverAnotherWithItsPid) {
    ASSERT_TRUE(StartServer());
    auto handed = HandedOverConnection(socket);
    ASSERT_TRUE(handed) << "a connection handed over by a process that has ended";
    // An innocent process now has the pid the server learnt when the connection came.
    const pid_t innocent = ProcessWithPid(handed->second);
    if (innocent == 0) {
        std::cout << "(no process could be started with pid " << handed->second
                  << ": only the handed-over connection is looked at)\n";
    }

    ASSERT_TRUE(Control().PowerCycle());
    if (innocent != 0) {
        int status = 0;
        EXPECT_EQ(waitpid(innocent, &status, WNOHANG), 0) << "the innocent process lives on";
        kill(innocent, SIGKILL);
        waitpid(innocent, &status, 0);
    }
    auto farewell = headunit_testing::ReceiveFrame(handed->first);
    ASSERT_TRUE(farewell) << "the connection went with the power";
    EXPECT_EQ(farewell->header.type, FrameType::Farewell);
}

// The server's open descriptors.
size_t Descriptors(pid_t pid) {
    std::error_code error;
    const std::filesystem::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
    return error ? 0 : size_t(std::distance(fds, std::filesystem::directory_iterator()));
}

TEST_F(HostileClients, UnreadAnswersCountWithTheDescriptorsAndMemoryTheyHold) {
    ASSERT_TRUE(StartServer());
    // Screenshots asked for and never read: each answer holds a memfd of the screen (1.5 MiB).
    auto control = RawControl(socket);
    ASSERT_TRUE(control);
    for (uint32_t request = 2; request < 100; ++request) {
        ASSERT_EQ(control->Send(Encode(platform::display::frames::ControlScreenshot{}, request), {},
                                true),
                  platform::display::IoResult::Done);
    }
    // Nothing is read until the server has closed its end: it drops a client that lets too much
    // wait, and closes once its farewell has waited its time.
    EXPECT_TRUE(WaitUntil([&] {
        pollfd p{control->Fd(), POLLIN, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
    })) << "dropped";
    size_t answers = 0;
    std::optional<std::string> farewell;
    while (auto frame = headunit_testing::ReceiveFrame(*control)) {
        if (frame->header.type == FrameType::Farewell) {
            const auto why = Decode<platform::display::frames::Farewell>(frame->body);
            farewell = why ? why->reason : "";
            break;
        }
        ++answers;
    }
    EXPECT_LE(answers, headunit::ClientSession::kMaxOwnDescriptors);
    ASSERT_TRUE(farewell) << "dropped";
    EXPECT_TRUE(farewell->starts_with("it let its answers pile up unread")) << *farewell;

    const size_t descriptorsBefore = Descriptors(server->pid);
    // A program that opens call channels and never reads the answers, each with a descriptor.
    auto& sink = StartClient("window SINK 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(sink, "looping"));
    const uint64_t hwnd = WindowOfClass(u"SINK")->hwnd;
    auto opener = RawProgram::Connect(socket);
    ASSERT_TRUE(opener);
    size_t mostHeld = 0;
    for (uint32_t request = 2; request < 200; ++request) {
        if (opener->Socket().Send(Encode(platform::display::frames::OpenChannel{hwnd}, request), {},
                                  true) != platform::display::IoResult::Done) {
            break;
        }
        mostHeld = std::max(mostHeld, Descriptors(server->pid));
    }
    EXPECT_LT(mostHeld, descriptorsBefore + 64) << "the server never held them all";
    EXPECT_TRUE(Control().Windows()) << "and answers";
}

TEST_F(HostileClients, OutOfDescriptorsTheServerRefusesConnectionsAndServesTheOthers) {
    // A server with few descriptors: connections beyond them are accepted and refused at once,
    // never left waiting while the server spins on its readable socket, and those it keeps leave
    // it the descriptors its own work needs.
    auto limited = headunit_testing::Spawn({"/usr/bin/prlimit", "--nofile=40", HEADUNIT_PROGRAM,
                                            "serve", "--headless", "--no-install", "--root",
                                            root.Host(), "--runtime", runtime},
                                           runtime + "/server.out");
    ASSERT_TRUE(limited);
    server = limited;
    ASSERT_TRUE(WaitUntil([&] { return Control().Windows().has_value(); }));
    // Programs that greet, so that those taken stay and hold their descriptors.
    std::vector<PacketSocket> programs;
    for (int i = 0; i < 60; ++i) {
        programs.push_back(ConnectDisplay(socket));
        ASSERT_TRUE(programs.back().Valid());
        ASSERT_EQ(programs.back().Send(Encode(platform::display::frames::Hello{}, 1), {}, true),
                  platform::display::IoResult::Done);
    }
    size_t answered = 0;
    size_t refused = 0;
    std::vector<bool> heard(programs.size(), false);
    EXPECT_TRUE(WaitUntil([&] {
        for (size_t i = 0; i < programs.size(); ++i) {
            pollfd p{programs[i].Fd(), POLLIN, 0};
            if (heard[i] || poll(&p, 1, 0) <= 0) {
                continue;
            }
            heard[i] = true;
            ++answered;
            auto farewell = headunit_testing::ReceiveFrame(programs[i]);
            const auto why = farewell && farewell->header.type == FrameType::Farewell
                                 ? Decode<platform::display::frames::Farewell>(farewell->body)
                                 : std::nullopt;
            refused +=
                why && why->reason == "the head unit has no descriptor left for a connection";
        }
        return answered == programs.size();
    })) << "answered: "
        << answered;
    EXPECT_GE(refused, 20u);
    EXPECT_TRUE(Control().Windows()) << "the server still answers";
    EXPECT_TRUE(Control().Screenshot()) << "and has a descriptor for a screenshot's memory";
}

TEST_F(HostileClients, ProcessTagsOutlastManyConnections) {
    ASSERT_TRUE(StartServer());
    // More connect-greet-close cycles than a 15-bit tag had room for.
    for (uint32_t i = 0; i < 0x8000; ++i) {
        ASSERT_TRUE(RawProgram::Connect(socket)) << "connection " << i;
    }
    auto& late = StartClient("window LATE 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(late, "looping")) << "a program still gets a tag";
    auto row = WindowOfClass(u"LATE");
    ASSERT_TRUE(row);
    EXPECT_GT(row->tag, 0x8000u);
    auto& finder = StartClient("find LATE");
    EXPECT_TRUE(WaitForLine(finder, "iswindow=1")) << "and its handles work in another program";
}

TEST_F(HostileClients, ControlConnectionsTakeNoProgramsPlaceAndARefusedProgramEnds) {
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(Control().Windows()); // the fixture's control connection is one of them
    std::vector<PacketSocket> controls;
    for (size_t i = 0; i < headunit::kMaxControlConnections + 4; ++i) {
        if (auto control = RawControl(socket)) {
            controls.push_back(std::move(*control));
        }
    }
    EXPECT_EQ(controls.size(), headunit::kMaxControlConnections - 1);
    std::vector<RawProgram> programs;
    for (size_t i = 0; i < headunit::kMaxPrograms; ++i) {
        auto program = RawProgram::Connect(socket);
        ASSERT_TRUE(program) << "program " << i << " has its place";
        programs.push_back(std::move(*program));
    }
    // One more is refused; started for this head unit, it ends, saying why, rather than run on
    // unseen.
    auto& refused = StartClient("window LATE 0 0 10 10 ff0000; loop");
    EXPECT_EQ(WaitExit(refused), 3);
    const auto why = WaitForLine(refused, "; the program ends");
    ASSERT_TRUE(why);
    EXPECT_TRUE(why->starts_with("headunit: the display server refused this program: the head "
                                 "unit takes at most"))
        << *why;
}

// The number the server gives a program for a registered name; 0 for none.
uint32_t Registered(RawProgram& program, const std::string& name) {
    const auto reply = program.Request(Encode(
        platform::display::frames::RegisterMessage{std::u16string(name.begin(), name.end())}));
    const auto answer =
        reply ? Decode<platform::display::frames::RegisterMessage::Answer>(reply->body)
              : std::nullopt;
    return answer ? answer->number : 0;
}

TEST_F(HostileClients, EachClientAddsOnlySoManyRegisteredNames) {
    ASSERT_TRUE(StartServer());
    auto hoarder = RawProgram::Connect(socket);
    ASSERT_TRUE(hoarder);
    size_t given = 0;
    for (int i = 0; i < 300; ++i) {
        given += Registered(*hoarder, "HOARD_" + std::to_string(i)) != 0 ? 1 : 0;
    }
    EXPECT_EQ(given, 256u) << "of the 16,384 numbers all programs share";
    auto other = RawProgram::Connect(socket);
    ASSERT_TRUE(other);
    const uint32_t number = Registered(*other, "WM_OTHER");
    EXPECT_NE(number, 0u) << "another program still registers its names";
    EXPECT_EQ(Registered(*hoarder, "WM_OTHER"), number) << "and a known name is answered to all";
}

TEST_F(HostileClients, OnlyTheForegroundWindowCapturesThePen) {
    ASSERT_TRUE(StartServer());
    auto& sink = StartClient("window SINK 0 0 400 480 ff0000; loop");
    ASSERT_TRUE(WaitForLine(sink, "looping"));
    // A hidden 1x1 window and a shown one beside the sink, neither touched: both ask for the pen.
    auto peer = RawProgram::Connect(socket);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(MakeWindow(*peer, 1, 1));
    platform::display::frames::TopLevelCreated shown;
    shown.hwnd = uint64_t(peer->Tag()) << 32 | 8;
    shown.className = u"BESIDE";
    shown.rect = {400, 0, 800, 480};
    shown.visible = true;
    ASSERT_EQ(peer->Socket().Send(Encode(shown), {}, true), platform::display::IoResult::Done);
    int y = 100;
    for (const uint64_t hwnd : {uint64_t(peer->Tag()) << 32 | 4, shown.hwnd}) {
        ASSERT_TRUE(peer->Request(Encode(platform::display::frames::CapturePen{hwnd})));
        ASSERT_TRUE(Control().Pen(100, y, platform::display::PenAction::Tap));
        EXPECT_TRUE(WaitForLine(sink, "pen down 100 " + std::to_string(y)))
            << "the tap reaches the sink";
        y += 100;
    }
}

TEST_F(HostileClients, AFloodOfChannelsFailsItsSenderAndLeavesTheOthersTheirs) {
    ASSERT_TRUE(StartServer());
    auto& sink = StartClient("window SINK 0 0 10 10 ff0000; loop");
    ASSERT_TRUE(WaitForLine(sink, "looping"));
    const uint64_t hwnd = WindowOfClass(u"SINK")->hwnd;
    auto flooder = RawProgram::Connect(socket);
    ASSERT_TRUE(flooder);
    std::vector<PacketSocket> channels;
    for (int i = 0; i < 300; ++i) {
        PacketSocket channel = flooder->OpenChannel(hwnd);
        if (channel.Valid()) {
            channels.push_back(std::move(channel));
        }
    }
    EXPECT_EQ(channels.size(), 16u) << "the flooder's further opens fail";
    // Another program's send still reaches the sink.
    auto& sender = StartClient("send SINK 0x8011 5 6");
    EXPECT_TRUE(WaitForLine(sender, "send 0x8011 -> 21 error 0"));

    // Closed channels give their places back.
    channels.clear();
    EXPECT_TRUE(WaitUntil([&] { return flooder->OpenChannel(hwnd).Valid(); }));
}

TEST_F(HostileClients, ConnectionsBeyondTheBoundAreRefusedAtOnce) {
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(Control().Windows()); // the fixture's control connection is one of them
    std::vector<PacketSocket> idle;
    size_t refused = 0;
    for (size_t i = 0; i < headunit::kMaxConnections + 50; ++i) {
        PacketSocket s = ConnectDisplay(socket);
        ASSERT_TRUE(s.Valid());
        idle.push_back(std::move(s));
    }
    std::vector<bool> answered(idle.size(), false);
    EXPECT_TRUE(WaitUntil([&] {
        for (size_t i = 0; i < idle.size(); ++i) {
            pollfd p{idle[i].Fd(), POLLIN, 0};
            if (answered[i] || poll(&p, 1, 0) <= 0) {
                continue;
            }
            answered[i] = true;
            auto farewell = headunit_testing::ReceiveFrame(idle[i]);
            if (farewell && farewell->header.type == FrameType::Farewell) {
                const auto why = Decode<platform::display::frames::Farewell>(farewell->body);
                refused += why && why->reason.starts_with("the head unit takes at most");
            }
        }
        return refused >= 50;
    })) << "refused without waiting for a greeting: "
        << refused;
    EXPECT_TRUE(Control().Windows()) << "the server still answers";
    // Connections that never greet give their places back.
    EXPECT_TRUE(WaitUntil([&] {
        std::string error;
        return headunit::ControlClient::Connect(socket, error).has_value();
    }));
}

} // namespace
