// A program posting as fast as it can to another program's window that handles its messages
// normally, on a headless head unit: how many messages a second the receiver handles, how much
// memory the server takes at its peak, and that neither program is dropped. Three cases, each run
// several times, interleaved:
//   - layer:     the flooder posts with PostMessageW (each post waits for the server's answer);
//   - pipelined: the flooder sends Post frames without waiting for answers, as a hostile client;
//   - local:     baseline without a server: the flooder posts to a window of another thread of
//                its own process.
// Usage: headunit_flood_bench [RUNS] [SECONDS]. The same program is the flooder and the sink, run
// by the driver as `sink`, `post SECONDS`, `pipelined SECONDS` or `local SECONDS`. Exits 1 when a
// program was dropped or a run failed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "flood_sink.h"
#include "headunit/control/control_client.h"
#include "platform/display_protocol.h"
#include "platform/device_root.h"
#include "platform/display_socket.h"
#include "platform/runtime_dir.h"
#include "platform/temporary_folder.h"
#include "scoped_env.h"
#include "wait_until.h"

extern char** environ;

namespace {

using namespace platform::display;
using Clock = std::chrono::steady_clock;

// Posts made between two looks at the clock.
constexpr int kBatch = 256;

double Seconds(Clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// What a flooder reports, one line of "name=value" fields.
struct Report {
    uint64_t handled = 0; // by the sink during the flood
    double seconds = 0;
    uint64_t posted = 0;  // taken by the layer or the socket
    uint64_t refused = 0; // a full queue (ERROR_NOT_ENOUGH_QUOTA)
    uint64_t failed = 0;  // anything else
    bool alive = false;   // both ends still answer after the flood
};

void Print(const Report& r) {
    std::printf("handled=%llu seconds=%.6f posted=%llu refused=%llu failed=%llu alive=%d\n",
                static_cast<unsigned long long>(r.handled), r.seconds,
                static_cast<unsigned long long>(r.posted),
                static_cast<unsigned long long>(r.refused),
                static_cast<unsigned long long>(r.failed), r.alive ? 1 : 0);
    std::fflush(stdout);
}

std::optional<Report> Parse(const std::string& text) {
    const size_t at = text.rfind("handled=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    Report r;
    unsigned long long handled = 0, posted = 0, refused = 0, failed = 0;
    int alive = 0;
    if (std::sscanf(text.c_str() + at,
                    "handled=%llu seconds=%lf posted=%llu refused=%llu failed=%llu alive=%d",
                    &handled, &r.seconds, &posted, &refused, &failed, &alive) != 6) {
        return std::nullopt;
    }
    r.handled = handled;
    r.posted = posted;
    r.refused = refused;
    r.failed = failed;
    r.alive = alive != 0;
    return r;
}

HWND WaitForSink() {
    for (int i = 0; i < 3000; ++i) {
        if (HWND sink = FindWindowW(flood::kSinkClass, nullptr)) {
            return sink;
        }
        Sleep(10);
    }
    return nullptr;
}

// The sink's count, and whether it answered.
std::optional<uint64_t> Count(HWND sink) {
    SetLastError(0);
    const LRESULT count = SendMessageW(sink, flood::kCount, 0, 0);
    if (GetLastError() != 0) {
        return std::nullopt;
    }
    return uint64_t(count);
}

// Posts with PostMessageW for `seconds`; the sink's count before and after.
Report FloodWithPosts(HWND sink, double seconds) {
    Report r;
    const auto before = Count(sink);
    const auto start = Clock::now();
    WPARAM n = 0;
    while (Seconds(Clock::now() - start) < seconds) {
        for (int i = 0; i < kBatch; ++i) {
            if (PostMessageW(sink, flood::kFlood, n++, 0)) {
                ++r.posted;
            } else if (GetLastError() == ERROR_NOT_ENOUGH_QUOTA) {
                ++r.refused;
            } else {
                ++r.failed;
            }
        }
    }
    const auto after = Count(sink);
    r.seconds = Seconds(Clock::now() - start);
    r.handled = before && after ? *after - *before : 0;
    r.alive = before && after && PostMessageW(sink, flood::kFlood, n, 0);
    return r;
}

int RunSink() {
    if (flood::CreateSink() == nullptr) {
        return 1;
    }
    flood::RunLoop();
    return 0;
}

int RunPost(double seconds) {
    HWND sink = WaitForSink();
    if (sink == nullptr) {
        return 1;
    }
    Print(FloodWithPosts(sink, seconds));
    return 0;
}

// A program of its own on the socket, greeted; the layer's connection stays for the counts.
PacketSocket GreetedSocket() {
    const auto path = DisplaySocketPath();
    PacketSocket socket = path ? ConnectDisplay(*path) : PacketSocket();
    std::vector<uint8_t> packet;
    std::vector<UniqueFd> fds;
    if (!socket.Valid() || socket.Send(Encode(frames::Hello{}, 1), {}, true) != IoResult::Done ||
        socket.Receive(packet, fds, true) != IoResult::Done) {
        return {};
    }
    return socket;
}

int RunPipelined(double seconds) {
    HWND sink = WaitForSink();
    PacketSocket socket = GreetedSocket();
    if (sink == nullptr || !socket.Valid()) {
        return 1;
    }
    Report r;
    const auto hwnd = uint64_t(reinterpret_cast<uintptr_t>(sink));
    const auto before = Count(sink);
    const auto start = Clock::now();
    uint64_t n = 0;
    while (Seconds(Clock::now() - start) < seconds) {
        for (int i = 0; i < kBatch; ++i) {
            // Request 0: no answer is asked for, none is read; the socket waits when the server
            // reads no faster.
            const frames::Post post{hwnd, flood::kFlood, n++, 0};
            if (socket.Send(Encode(post), {}, true) == IoResult::Done) {
                ++r.posted;
            } else {
                ++r.failed;
            }
        }
    }
    const auto after = Count(sink);
    r.seconds = Seconds(Clock::now() - start);
    r.handled = before && after ? *after - *before : 0;
    // The flooder is still served: one post with an answer.
    bool answered = false;
    if (socket.Send(Encode(frames::Post{hwnd, flood::kFlood, n, 0}, 7), {}, true) ==
        IoResult::Done) {
        std::vector<uint8_t> packet;
        std::vector<UniqueFd> fds;
        for (int i = 0; i < 1000 && !answered; ++i) {
            if (socket.Receive(packet, fds, true) != IoResult::Done) {
                break;
            }
            const auto header = ParseHeader(packet);
            answered = header && header->type == FrameType::Reply && header->request == 7;
        }
    }
    r.alive = before && after && answered;
    Print(r);
    return 0;
}

int RunLocal(double seconds) {
    std::atomic<HWND> sink = nullptr;
    std::thread receiver([&] {
        sink = flood::CreateSink();
        flood::RunLoop();
    });
    while (sink == nullptr) {
        Sleep(1);
    }
    Print(FloodWithPosts(sink, seconds));
    PostMessageW(sink, WM_CLOSE, 0, 0);
    receiver.join();
    return 0;
}

// ---- The driver.

pid_t Start(const std::vector<std::string>& argv, const std::string& output) {
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (auto& a : args) {
        pointers.push_back(a.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The peak resident memory of a process so far (VmHWM), in KiB.
long PeakKiB(pid_t pid) {
    std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

struct Run {
    Report report;
    double rate = 0;      // messages the sink handled a second
    long idleKiB = 0;     // the server's peak before the flood
    long peakKiB = 0;     // and after it
    bool dropped = false; // a program was dropped, or did not answer after the flood
};

bool WaitForSinkWindow(headunit::ControlClient& control) {
    return testing_support::WaitUntil([&] {
        const auto rows = control.Windows();
        return rows && std::any_of(rows->begin(), rows->end(),
                                   [](const auto& row) { return row.className == u"FLOODSINK"; });
    });
}

std::optional<Run> RunCase(const std::string& self, const std::string& mode,
                           const std::string& seconds) {
    const auto temp = platform::TemporaryFolder::Make("hu-flood");
    if (!temp) {
        return std::nullopt;
    }
    const std::string& folder = temp->Path();
    const std::string root = folder + "/root";
    std::filesystem::create_directories(root);
    Run run;
    std::optional<Run> result;
    if (mode == "local") {
        const testing_support::ScopedEnv display(kDisplayVariable, "none");
        pid_t flooder = Start({self, "local", seconds}, folder + "/flooder.out");
        waitpid(flooder, nullptr, 0);
        if (auto report = Parse(ReadText(folder + "/flooder.out"))) {
            run.report = *report;
            result = run;
        }
    } else {
        const std::string socket = folder + "/" + kSocketName;
        const testing_support::ScopedEnv rootVariable(platform::kDeviceRootVariable, root);
        const testing_support::ScopedEnv runtimeVariable(platform::kRuntimeVariable, folder);
        const testing_support::ScopedEnv display(kDisplayVariable, socket);
        const pid_t server = Start({HEADUNIT_PROGRAM, "serve", "--headless", "--no-install",
                                    "--no-disk", "--root", root, "--runtime", folder},
                                   folder + "/server.out");
        std::optional<headunit::ControlClient> control;
        testing_support::WaitUntil([&] {
            std::string error;
            control = headunit::ControlClient::Connect(socket, error);
            return control.has_value();
        });
        const pid_t sink = Start({self, "sink"}, folder + "/sink.out");
        if (control && WaitForSinkWindow(*control)) {
            run.idleKiB = PeakKiB(server);
            const pid_t flooder = Start({self, mode == "layer" ? "post" : "pipelined", seconds},
                                        folder + "/flooder.out");
            waitpid(flooder, nullptr, 0);
            run.peakKiB = PeakKiB(server);
            const std::string flooderOut = ReadText(folder + "/flooder.out");
            if (auto report = Parse(flooderOut)) {
                run.report = *report;
                // Neither dropped: both answered after the flood, the sink's window is still
                // there, and neither was told it was dropped.
                const bool listed = WaitForSinkWindow(*control);
                run.dropped = !report->alive || !listed ||
                              flooderOut.find("dropped") != std::string::npos ||
                              ReadText(folder + "/sink.out").find("dropped") != std::string::npos;
                result = run;
            }
        }
        for (pid_t pid : {sink, server}) {
            if (pid != 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    if (result) {
        result->rate = result->report.seconds > 0
                           ? double(result->report.handled) / result->report.seconds
                           : 0;
    }
    return result;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

int Drive(const std::string& self, int runs, const std::string& seconds) {
    const std::vector<std::string> modes{"layer", "pipelined", "local"};
    std::map<std::string, std::vector<Run>> all;
    bool failed = false;
    for (int i = 0; i < runs; ++i) {
        for (const std::string& mode : modes) {
            auto run = RunCase(self, mode, seconds);
            if (!run) {
                std::fprintf(stderr, "flood: a %s run failed\n", mode.c_str());
                failed = true;
                continue;
            }
            failed = failed || run->dropped;
            all[mode].push_back(*run);
        }
    }
    std::vector<double> localRates;
    for (const Run& r : all["local"]) {
        localRates.push_back(r.rate);
    }
    const double local = Median(localRates);
    std::printf("%-10s %14s %9s %14s %12s %10s %10s %8s\n", "case", "handled/s", "x local",
                "posted/s", "refused/s", "idle KiB", "peak KiB", "dropped");
    for (const std::string& mode : modes) {
        std::vector<double> rates, posted, refused;
        long idle = 0, peak = 0;
        int dropped = 0;
        for (const Run& r : all[mode]) {
            rates.push_back(r.rate);
            posted.push_back(
                r.report.seconds > 0 ? static_cast<double>(r.report.posted) / r.report.seconds : 0);
            refused.push_back(r.report.seconds > 0
                                  ? static_cast<double>(r.report.refused) / r.report.seconds
                                  : 0);
            idle = std::max(idle, r.idleKiB);
            peak = std::max(peak, r.peakKiB);
            dropped += r.dropped ? 1 : 0;
        }
        const double rate = Median(rates);
        std::printf("%-10s %14.0f %9.2f %14.0f %12.0f %10ld %10ld %8d\n", mode.c_str(), rate,
                    local > 0 ? rate / local : 0, Median(posted), Median(refused), idle, peak,
                    dropped);
    }
    std::printf("(medians of %d runs of %s s each; KiB: the server's VmHWM before and after the "
                "flood, largest of the runs)\n",
                runs, seconds.c_str());
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = argv[0];
    const std::string mode = argc > 1 ? argv[1] : "";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 0;
    if (mode == "sink") {
        return RunSink();
    }
    if (mode == "post") {
        return RunPost(seconds);
    }
    if (mode == "pipelined") {
        return RunPipelined(seconds);
    }
    if (mode == "local") {
        return RunLocal(seconds);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    return Drive(self, runs, argc > 2 ? argv[2] : "2");
}
