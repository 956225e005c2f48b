/*
 * Starts the server and scripted test clients with posix_spawn, each writing stdout and stderr to
 * one file, and reaps them by polling waitpid. HeadUnitTest ties these together: SetUp makes the
 * runtime folder and builds display_ from the display variable's name and the socket path.
 * StartServer spawns the server and waits until a control client connects; clients are checked by
 * reading their output files line by line. TearDown kills clients, drops the control connection
 * and stops the server before releasing the display variable and folder.
 */
#include "headunit_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/display_socket.h"

extern char** environ;

namespace headunit_testing {

std::optional<Process> Spawn(const std::vector<std::string>& argv, const std::string& outputPath,
                             const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    for (const std::string& entry : environment) {
        // The name keeps its '=', so an entry "PATH=/x" removes only inherited entries starting
        // "PATH=", not ones like "PATHEXT=", before the new one is appended.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    // argv is copied because exec wants non-const char pointers, and these must point into strings
    // that stay alive until posix_spawn returns.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) {
        argp.push_back(a.data());
    }
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Actions run in order: fd 1 is first opened on the output file (truncated, mode 0600), then
    // duplicated onto fd 2, so both streams land in the same file.
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // With posix_spawn rather than posix_spawnp, argp[0] must be a path, since PATH is not
    // searched; an environment override of PATH changes only what the child sees.
    const int error = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return std::nullopt;
    }
    return Process{pid, outputPath};
}

std::optional<int> WaitExit(Process& process, int patienceMs) {
    if (process.pid == 0) {
        return std::nullopt;
    }
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so this polls until the child is
    // reaped or patience runs out.
    const bool ended = WaitUntil(
        [&] { return waitpid(process.pid, &status, WNOHANG) == process.pid; }, patienceMs);
    if (!ended) {
        return std::nullopt;
    }
    process.pid = 0;
    // A child killed by a signal reports 128 plus its number, as shells do; SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

HeadUnitTest::HeadUnitTest(std::string clientProgram) : clientProgram_(std::move(clientProgram)) {}

std::string HeadUnitTest::DefaultClient() {
    return HEADUNIT_TEST_CLIENT;
}

void HeadUnitTest::SetUp() {
    // Every process of this test finds this head unit; the root comes from TempDeviceRoot.
    runtimeFolder_.emplace();
    runtime = runtimeFolder_->Host();
    socket = runtimeFolder_->Socket();
    display_.emplace(platform::display::kDisplayVariable, socket);
}

void HeadUnitTest::TearDown() {
    for (auto& client : clients) {
        Kill(*client);
    }
    control_.reset();
    StopServer();
    display_.reset();
    runtimeFolder_.reset();
}

bool HeadUnitTest::StartServer(const std::vector<std::string>& extra) {
    std::vector<std::string> argv{HEADUNIT_PROGRAM, "serve",     "--headless", "--root",
                                  root.Host(),      "--runtime", runtime};
    argv.insert(argv.end(), extra.begin(), extra.end());
    server = Spawn(argv, runtime + "/server.out");
    if (!server) {
        return false;
    }
    return WaitUntil([&] {
        std::string error;
        control_ = headunit::ControlClient::Connect(socket, error);
        return control_.has_value();
    });
}

void HeadUnitTest::StopServer() {
    // Nothing to stop when the server never started or was already reaped, since WaitExit sets pid
    // to 0.
    if (!server || server->pid == 0) {
        return;
    }
    // SIGTERM lets the server clean up; SIGKILL follows only if it has not exited within
    // WaitExit's default patience.
    kill(server->pid, SIGTERM);
    if (!WaitExit(*server)) {
        kill(server->pid, SIGKILL);
        WaitExit(*server);
    }
}

Process& HeadUnitTest::StartClient(const std::string& script,
                                   const std::vector<std::string>& environment) {
    // Output files are numbered by start order, so the first client writes client0.out.
    const std::string output = runtime + "/client" + std::to_string(clients.size()) + ".out";
    auto process = Spawn({clientProgram_, script}, output, environment);
    // A failed start still stores a Process with pid 0, so the returned reference is valid and
    // Kill skips it.
    clients.push_back(std::make_unique<Process>(process.value_or(Process{0, output})));
    EXPECT_TRUE(process.has_value()) << "cannot start the test client";
    return *clients.back();
}

std::optional<std::string> HeadUnitTest::LineStartingWith(const Process& client,
                                                          const std::string& prefix) {
    // Reads the output once, without waiting, unlike WaitForLine.
    std::istringstream text(ReadText(client.output));
    std::string line;
    while (std::getline(text, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HeadUnitTest::WaitForLine(const Process& client,
                                                     const std::string& text) {
    std::optional<std::string> found;
    // Each poll rereads the whole file, so a line written late still matches; on timeout the full
    // output goes into the failure.
    WaitUntil([&] {
        std::istringstream lines(ReadText(client.output));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find(text) != std::string::npos) {
                found = line;
                return true;
            }
        }
        return false;
    });
    if (!found) {
        ADD_FAILURE() << "no line with \"" << text << "\" in the output:\n"
                      << ReadText(client.output);
    }
    return found;
}

void HeadUnitTest::Kill(Process& client) {
    if (client.pid != 0) {
        kill(client.pid, SIGKILL);
        WaitExit(client);
    }
}

headunit::ControlClient& HeadUnitTest::Control() {
    // Connects only when no connection is held, so calls after TearDown's reset or before
    // StartServer try again.
    if (!control_) {
        std::string error;
        control_ = headunit::ControlClient::Connect(socket, error);
    }
    return *control_;
}

std::optional<headunit::WindowRow> HeadUnitTest::WindowOfClass(const std::u16string& className) {
    auto rows = Control().Windows();
    if (!rows) {
        return std::nullopt;
    }
    for (const auto& row : *rows) {
        if (row.className == className) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> HeadUnitTest::PixelAt(int x, int y) {
    auto screen = Control().Screenshot();
    // A missing screenshot or a point outside it gives nullopt rather than reading out of range.
    if (!screen || !screen->Contains(x, y)) {
        return std::nullopt;
    }
    return screen->At(x, y);
}

bool HeadUnitTest::WaitForPixel(int x, int y, uint32_t rgb) {
    // Each poll takes a fresh screenshot; nullopt never equals rgb, so an unreadable pixel keeps
    // waiting until timeout.
    return WaitUntil([&] { return PixelAt(x, y) == rgb; });
}

} // namespace headunit_testing
