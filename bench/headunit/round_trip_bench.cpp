// A SendMessageW round trip from this process to a window of another process through the display
// server, against a raw ping-pong over a Unix socket pair with packets of the same sizes as the
// send's request and reply, side by side in one run.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "headunit/control/control_client.h"
#include "platform/display_protocol.h"
#include "scoped_env.h"
#include "temp_device_root.h"
#include "temp_runtime_folder.h"
#include "spawn_quiet.h"
#include "wait_until.h"

namespace {

using namespace platform::display;

// The packets of one SendMessageW without WM_COPYDATA bytes: the request and its reply.
size_t SendRequestBytes() {
    return Encode(frames::Send{}, 1).size();
}

size_t SendReplyBytes() {
    return Encode(frames::SendAnswer{true, 0}, 1).size();
}

// A headless head unit with the echo window, in a fresh runtime folder and root.
struct HeadUnit {
    // Removed, and the variables put back, once the programs have gone.
    testing_support::TempDeviceRoot root;
    testing_support::TempRuntimeFolder runtime;
    testing_support::ScopedEnv display{kDisplayVariable, runtime.Socket()};
    pid_t server = 0;
    pid_t echo = 0;
    HWND window = nullptr;

    HeadUnit() {
        server = testing_support::SpawnQuiet({HEADUNIT_PROGRAM, "serve", "--headless",
                                              "--no-install", "--no-disk", "--root", root.Host(),
                                              "--runtime", runtime.Host()});
        testing_support::WaitUntil([&] {
            std::string error;
            return headunit::ControlClient::Connect(runtime.Socket(), error).has_value();
        });
        echo = testing_support::SpawnQuiet({ECHO_WINDOW_PROGRAM});
        testing_support::WaitUntil([&] {
            window = FindWindowW(TEXT("ECHO"), nullptr);
            return window != nullptr;
        });
    }

    ~HeadUnit() {
        for (pid_t pid : {echo, server}) {
            if (pid != 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
};

HeadUnit& TheHeadUnit() {
    static HeadUnit unit;
    return unit;
}

void SendMessageRoundTrip(benchmark::State& state) {
    HWND window = TheHeadUnit().window;
    if (window == nullptr) {
        state.SkipWithError("no echo window");
        return;
    }
    WPARAM value = 0;
    for (auto _ : state) {
        const LRESULT answer = SendMessageW(window, WM_USER + 1, value, 0);
        if (answer != LRESULT(value + 1)) {
            state.SkipWithError("wrong answer");
            return;
        }
        ++value;
    }
}
BENCHMARK(SendMessageRoundTrip)->UseRealTime();

void RawSocketPingPong(benchmark::State& state) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    const size_t requestBytes = SendRequestBytes();
    const size_t replyBytes = SendReplyBytes();
    const pid_t child = fork();
    if (child == 0) {
        close(pair[0]);
        std::vector<char> in(requestBytes);
        std::vector<char> out(replyBytes);
        while (recv(pair[1], in.data(), in.size(), 0) > 0) {
            send(pair[1], out.data(), out.size(), 0);
        }
        _exit(0);
    }
    close(pair[1]);
    std::vector<char> request(requestBytes);
    std::vector<char> reply(replyBytes);
    for (auto _ : state) {
        send(pair[0], request.data(), request.size(), 0);
        recv(pair[0], reply.data(), reply.size(), 0);
    }
    close(pair[0]);
    waitpid(child, nullptr, 0);
}
BENCHMARK(RawSocketPingPong)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
