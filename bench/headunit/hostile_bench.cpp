// The head unit under hostile clients, in figures: each attack that once froze, filled or ended
// the display server, run again on a headless server of its own, with what the server holds
// afterwards (resident and shared memory, descriptors, mappings) and how long a request of
// another client waits for its answer while the attack runs. The tests in
// tests/headunit/hostile_clients_test.cpp assert the bounds; this prints the figures beside those
// measured before the bounds (bench/README.md).
//
// Usage: headunit_hostile_bench
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "headunit/control/control_client.h"
#include "headunit_fixture.h"
#include "raw_program.h"
#include "temp_device_root.h"
#include "temp_folder.h"
#include "temp_runtime_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::display;
using Clock = std::chrono::steady_clock;
using headunit_testing::RawProgram;

// Milliseconds as a double, so a sub-millisecond answer keeps its fraction; PrintRow multiplies it
// by 1000 to print whole microseconds.
double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// What the server process holds now.
struct Holdings {
    long residentKb = 0; // VmRSS, shared memory included
    long sharedKb = 0;   // RssShmem: the surfaces and screenshots it maps
    // One per entry of /proc/PID/fd, that is, per open descriptor.
    size_t descriptors = 0;
    // One per line of /proc/PID/maps, that is, per mapping.
    size_t mappings = 0;
};

// Reads the kernel's figures for pid from /proc. A file that cannot be opened, as after the server
// has ended, leaves its fields at zero.
Holdings HoldingsOf(pid_t pid) {
    Holdings held;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            // "VmRSS:" is six characters long; stol skips the blanks after it and stops at " kB",
            // so "VmRSS:   51200 kB" gives 51200.
            held.residentKb = std::stol(line.substr(6));
        } else if (line.starts_with("RssShmem:")) {
            // "RssShmem:" is nine characters long, parsed the same way as VmRSS.
            held.sharedKb = std::stol(line.substr(9));
        }
    }
    // The error_code form never throws: if the fd directory cannot be read or vanishes mid-count,
    // the loop just stops with what it has counted.
    std::error_code error;
    for (auto it = fs::directory_iterator(proc + "/fd", error);
         !error && it != fs::directory_iterator(); it.increment(error)) {
        ++held.descriptors;
    }
    std::ifstream maps(proc + "/maps");
    for (std::string line; std::getline(maps, line);) {
        ++held.mappings;
    }
    return held;
}

// A headless server of its own, with an empty disk and no programs, stopped at the end.
class Server {
public:
    // Spawns the server on a fresh device root and runtime folder, then retries the control
    // connection every 20 ms for up to 20 s. If the spawn fails or no connection comes, control_
    // stays empty, Up() is false, and each scenario returns without printing a row.
    Server() {
        auto process =
            headunit_testing::Spawn({HEADUNIT_PROGRAM, "serve", "--headless", "--no-install",
                                     "--root", root_.Host(), "--runtime", runtime_.Host()},
                                    runtime_.Host() + "/server.out");
        if (!process) {
            return;
        }
        process_ = *process;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline && !control_) {
            std::string error;
            control_ = headunit::ControlClient::Connect(Socket(), error);
            if (!control_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
    // The control connection goes first, then SIGTERM and a wait for the exit, so no server
    // outlives its scenario; nothing is signalled when no pid was recorded.
    ~Server() {
        control_.reset();
        if (process_.pid > 0) {
            kill(process_.pid, SIGTERM);
            headunit_testing::WaitExit(process_);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool Up() const { return control_.has_value(); }
    pid_t Pid() const { return process_.pid; }
    std::string Socket() const { return runtime_.Socket(); }
    headunit::ControlClient& Control() { return *control_; }
    bool Alive() const { return process_.pid > 0 && kill(process_.pid, 0) == 0; }

    // The wall time of one request of the control connection (the window table); nothing when
    // it goes unanswered.
    std::optional<double> AnswerMs() {
        // The clock starts before Windows(), so the figure is the whole round trip; a failed or
        // unanswered request gives nothing, printed as NONE.
        const auto start = Clock::now();
        return control_ && control_->Windows() ? std::optional(MsSince(start)) : std::nullopt;
    }

private:
    testing_support::TempDeviceRoot root_;
    testing_support::TempRuntimeFolder runtime_;
    headunit_testing::Process process_;
    std::optional<headunit::ControlClient> control_;
};

// The answer times of a second control connection asking again and again while an attack runs
// on other threads: the slowest and the count.
class Prober {
public:
    // The thread starts as the Prober is built, so probing covers everything the scenario does
    // after this line.
    explicit Prober(const std::string& socket)
        : thread_([this, socket](std::stop_token stop) { Probe(socket, stop); }) {}
    // Stops and joins before reading, so the figure is final. Call it at most once: joining a
    // thread that is no longer joinable throws.
    double SlowestMs() {
        thread_.request_stop();
        thread_.join();
        return slowestMs_;
    }
    int Answers() const { return answers_; }
    bool Lost() const { return lost_; }

private:
    // Uses its own control connection, asking for the window table and then sleeping 10 ms, until
    // stopped. A failed connect or an unanswered request sets lost_ and ends the probe.
    void Probe(const std::string& socket, std::stop_token stop) {
        std::string error;
        auto control = headunit::ControlClient::Connect(socket, error);
        lost_ = !control;
        while (control && !stop.stop_requested()) {
            const auto start = Clock::now();
            if (!control->Windows()) {
                lost_ = true;
                return;
            }
            // The load and the store are two steps, but only this thread writes slowestMs_.
            slowestMs_ = std::max(slowestMs_.load(), MsSince(start));
            ++answers_;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::atomic<double> slowestMs_{0};
    std::atomic<int> answers_{0};
    std::atomic<bool> lost_{false};
    // Declared last, so it is built after the atomics it writes and destroyed first; the jthread
    // destructor requests a stop and joins before they go.
    std::jthread thread_;
};

// The holdings and the answer time are measured here, after the attack; `before` is printed as
// given. Kilobytes become whole MB by dividing by 1024, and an answer of 0.412 ms prints as "412
// µs".
void PrintRow(const char* scenario, const char* before, Server& server, const std::string& what,
              double slowestMs) {
    const Holdings held = HoldingsOf(server.Pid());
    const auto answer = server.AnswerMs();
    std::printf("| %s | %s | %s; %s; slowest answer meanwhile %.0f ms; after it: %ld MB "
                "resident (%ld MB shared), %zu descriptors, %zu mappings, an answer in %s |\n",
                scenario, before, server.Alive() ? "server up" : "SERVER ENDED", what.c_str(),
                slowestMs, held.residentKb / 1024, held.sharedKb / 1024, held.descriptors,
                held.mappings,
                answer ? (std::to_string(int(*answer * 1000)) + " µs").c_str() : "NONE");
    // Each row appears as soon as its scenario ends, even if a later scenario hangs.
    std::fflush(stdout);
}

// Announces a 1×1 window whose surface is a 4-byte memfd sealed against shrinking and growing. The
// handle packs the tag above bit 32 and the serial shifted by two: tag 3 with serial 1 gives
// 0x300000004. Returns false when the memfd cannot be made or sealed, or when the send does not
// complete.
bool MakeWindow(RawProgram& program, uint32_t serial) {
    frames::TopLevelCreated frame;
    frame.hwnd = uint64_t(program.Tag()) << 32 | uint64_t(serial) << 2;
    frame.className = u"PILE";
    frame.rect = {0, 0, 1, 1};
    frame.hasSurface = true;
    frame.width = frame.height = 1;
    // The descriptor is owned here and closed on return, after it has been sent.
    platform::UniqueFd memory(memfd_create("pile", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!memory.Valid() || ftruncate(memory.Get(), 4) != 0 ||
        fcntl(memory.Get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0) {
        return false;
    }
    const int fds[] = {memory.Get()};
    return program.Socket().Send(Encode(frame), fds, true) == IoResult::Done;
}

// 66 programs each announce up to 1,000 windows, 66,000 in all. Each program is kept whether or
// not its sends stopped early, so its connection stays open until the count below.
void ManyWindows() {
    Server server;
    if (!server.Up()) {
        return;
    }
    Prober prober(server.Socket());
    const auto start = Clock::now();
    std::vector<RawProgram> piles;
    for (int i = 0; i < 66; ++i) {
        auto program = RawProgram::Connect(server.Socket());
        if (!program) {
            continue;
        }
        // The condition does the work: the loop stops at the first failed send, so a dropped
        // program costs one failed send.
        for (uint32_t serial = 1; serial <= 1000 && MakeWindow(*program, serial); ++serial) {
        }
        piles.push_back(std::move(*program));
    }
    const double ms = MsSince(start);
    // A program past its bound is dropped with all its windows: its request goes unanswered.
    const auto dropped = std::count_if(piles.begin(), piles.end(), [](RawProgram& program) {
        return !program.Request(Encode(frames::QueryWindow{})).has_value();
    });
    // If the table cannot be had, 0 windows are reported.
    const auto rows = server.Control().Windows();
    PrintRow("66 programs × 1,000 hidden 1×1 windows",
             "65,530 mappings reached in 28 s; the next look ended the server", server,
             "sent in " + std::to_string(int(ms)) + " ms; " + std::to_string(dropped) +
                 " programs dropped, " + std::to_string(rows ? rows->size() : 0) + " windows kept",
             prober.SlowestMs());
}

// Connects and lets go of programs until 0x8000 cycles or the first refusal, then tries one more
// connection to see whether tags are still handed out.
void TagCycles() {
    Server server;
    if (!server.Up()) {
        return;
    }
    const auto start = Clock::now();
    uint32_t cycles = 0;
    // The optional returned by Connect lives only for the condition, so each connection closes
    // before the next one opens.
    while (cycles < 0x8000 && RawProgram::Connect(server.Socket())) {
        ++cycles;
    }
    const double ms = MsSince(start);
    auto late = RawProgram::Connect(server.Socket());
    PrintRow("32,768 connect-greet-close cycles",
             "tags ran out after 32,765 (2.6 s); every later program refused", server,
             std::to_string(cycles) + " cycles in " + std::to_string(int(ms)) +
                 " ms; a later program " +
                 (late ? "gets tag " + std::to_string(late->Tag()) : std::string("REFUSED")),
             0);
}

// One raw control connection greets with request 1 and then asks for screenshots 2 to 1001 without
// reading a reply. The 2 s wait gives the server time to act on the requests before the second
// reading of its holdings.
void UnreadScreenshots() {
    Server server;
    if (!server.Up()) {
        return;
    }
    const Holdings before = HoldingsOf(server.Pid());
    PacketSocket control = ConnectDisplay(server.Socket());
    // The result of the greeting is not checked; a failed greeting shows up as failing sends
    // below.
    control.Send(Encode(frames::Hello{kMagic, kVersion, Role::Control}, 1), {}, true);
    uint32_t sent = 0;
    for (uint32_t request = 2; request < 1002; ++request) {
        if (control.Send(Encode(frames::ControlScreenshot{}, request), {}, true) !=
            IoResult::Done) {
            break;
        }
        ++sent;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const Holdings after = HoldingsOf(server.Pid());
    PrintRow("1,000 screenshots asked for, never read", "+1,465 MB of shared memory held", server,
             std::to_string(sent) + " sent; +" +
                 std::to_string((after.residentKb - before.residentKb) / 1024) +
                 " MB resident meanwhile",
             0);
}

// The opener asks 5,000 times for a channel to the target's window and never reads an answer,
// while the peak descriptor count is sampled.
void UnreadChannels() {
    Server server;
    if (!server.Up()) {
        return;
    }
    auto target = RawProgram::Connect(server.Socket());
    auto opener = RawProgram::Connect(server.Socket());
    if (!target || !opener || !MakeWindow(*target, 1)) {
        return;
    }
    Prober prober(server.Socket());
    // Serial 1 shifted by two is 4, the same handle that MakeWindow gave the target's first
    // window.
    const uint64_t hwnd = uint64_t(target->Tag()) << 32 | 4;
    size_t mostHeld = 0;
    uint32_t sent = 0;
    for (uint32_t request = 2; request < 5002; ++request) {
        if (opener->Socket().Send(Encode(frames::OpenChannel{hwnd}, request), {}, true) !=
            IoResult::Done) {
            break;
        }
        ++sent;
        // Requests 50, 100, … 5000 take a sample: 100 readings in all.
        if (request % 50 == 0) {
            mostHeld = std::max(mostHeld, HoldingsOf(server.Pid()).descriptors);
        }
    }
    PrintRow("5,000 call channels opened, answers never read",
             "the descriptor limit reached; the server spun at 100 % answering no one", server,
             std::to_string(sent) + " opens sent; at most " + std::to_string(mostHeld) +
                 " descriptors held",
             prober.SlowestMs());
}

// Every flooder sends the same kMaxRegionRects rectangles, each 100 wide and 400 tall. Their left
// edges are spread below 700: i=1 gives 37, i=20 gives 740 % 700 = 40.
void StreamedRegions() {
    Server server;
    if (!server.Up()) {
        return;
    }
    std::vector<platform::Rect> rects;
    for (int i = 0; i < int(kMaxRegionRects); ++i) {
        const int left = i * 37 % 700;
        rects.push_back({left, i, left + 100, i + 400});
    }
    Prober prober(server.Socket());
    // Shared by all flooder threads, hence atomic.
    std::atomic<long> frames{0};
    {
        // The scope matters: the jthreads are destroyed at its closing brace, which stops and
        // joins them, so all flooding has ended before PrintRow measures.
        std::vector<std::jthread> flooders;
        for (int i = 0; i < 4; ++i) {
            auto program = RawProgram::Connect(server.Socket());
            if (!program || !MakeWindow(*program, 1)) {
                continue;
            }
            FrameWriter frame(FrameType::SurfaceDamaged);
            frame.U64(uint64_t(program->Tag()) << 32 | 4).U32(uint32_t(rects.size()));
            for (const platform::Rect& r : rects) {
                frame.RectField(r);
            }
            // Each thread owns its program connection and a copy of the finished packet, and sends
            // without blocking until it is stopped or a send fails.
            flooders.emplace_back([&frames, packet = frame.Finish(),
                                   p = std::move(*program)](std::stop_token stop) mutable {
                while (!stop.stop_requested()) {
                    const auto sent = p.Socket().Send(packet, {}, false);
                    if (sent == IoResult::WouldBlock) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    } else if (sent != IoResult::Done) {
                        return;
                    }
                    ++frames;
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
    }
    PrintRow("4 programs streaming 1,024-rectangle damage for 5 s",
             "0.19–0.30 s of server CPU a frame; Corvina's queue answered after 39.4 s", server,
             std::to_string(frames.load()) + " frames sent", prober.SlowestMs());
}

// One program opens 300 channels to one window and keeps the valid ones open. A third program's
// open then shows whether the window still accepts channels from others.
void ChannelFlood() {
    Server server;
    if (!server.Up()) {
        return;
    }
    auto target = RawProgram::Connect(server.Socket());
    auto flooder = RawProgram::Connect(server.Socket());
    auto other = RawProgram::Connect(server.Socket());
    if (!target || !flooder || !other || !MakeWindow(*target, 1)) {
        return;
    }
    const uint64_t hwnd = uint64_t(target->Tag()) << 32 | 4;
    std::vector<PacketSocket> channels;
    for (int i = 0; i < 300; ++i) {
        PacketSocket channel = flooder->OpenChannel(hwnd);
        if (channel.Valid()) {
            channels.push_back(std::move(channel));
        }
    }
    const bool othersOpens = other->OpenChannel(hwnd).Valid();
    PrintRow("300 call channels from one program to one window",
             "all kept; a thread read only 256, the rest dropped unseen; the player's report lost",
             server,
             std::to_string(channels.size()) + " opened, the rest refused to the opener; " +
                 "another program's open " + (othersOpens ? "succeeds" : "FAILS"),
             0);
}

// The folder holds 20,001 empty files, song0.m4a to song20000.m4a.
void LargeInsert() {
    Server server;
    if (!server.Up()) {
        return;
    }
    const auto source = testing_support::MakeTempFolder("hu-wide");
    for (int i = 0; i <= 20000; ++i) {
        // The temporary stream creates the empty file and closes it at the end of the statement.
        std::ofstream(source.Path() + "/song" + std::to_string(i) + ".m4a");
    }
    Prober prober(server.Socket());
    const auto start = Clock::now();
    // The insert goes over the main control connection while the prober times its own.
    const auto status = server.Control().UsbInsert(source.Path());
    const double ms = MsSince(start);
    PrintRow("usb insert of a folder of 20,001 files",
             "the server froze 1.1–3.9 s, copying in its only thread", server,
             std::string(status ? "inserted" : "NOT INSERTED") + " in " + std::to_string(int(ms)) +
                 " ms",
             prober.SlowestMs());
}

} // namespace

// Prints a Markdown table. The scenarios run one after another, each starting and stopping its own
// server, so what one leaves behind does not weigh on the next.
int main() {
    std::printf("| Attack | Before the bounds | Now |\n|---|---|---|\n");
    const std::vector<std::function<void()>> scenarios = {
        ManyWindows,     TagCycles,    UnreadScreenshots, UnreadChannels,
        StreamedRegions, ChannelFlood, LargeInsert};
    for (const auto& scenario : scenarios) {
        scenario();
    }
    return 0;
}
