// A head unit for one test: a fresh device root and runtime folder, a headless display server in
// its own process, and client programs started as further processes. Everything that crosses a
// process is waited for by condition, within generous bounds; nothing is timed.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headunit/control/control_client.h"
#include "platform/surface.h"
#include "scoped_env.h"
#include "temp_device_root.h"
#include "temp_runtime_folder.h"
#include "wait_until.h"

namespace headunit_testing {

using testing_support::kPatienceMs;
using testing_support::WaitUntil;

struct Process {
    pid_t pid = 0;
    std::string output; // host path of its standard output and error
};

// Runs a program with arguments and extra environment entries ("NAME=VALUE"), its output to a
// file; nothing when it cannot start.
std::optional<Process> Spawn(const std::vector<std::string>& argv, const std::string& outputPath,
                             const std::vector<std::string>& environment = {});
// Waits for a process to end; its exit code, or nothing when it did not end in time.
std::optional<int> WaitExit(Process& process, int patienceMs = kPatienceMs);
std::string ReadText(const std::string& path);

class HeadUnitTest : public ::testing::Test {
protected:
    // The program that StartClient starts: the head unit's own test client unless a fixture names
    // another.
    explicit HeadUnitTest(std::string clientProgram = DefaultClient());

    void SetUp() override;
    void TearDown() override;

    // Starts the server with these extra arguments of "headunit serve" (headless, this test's
    // root and runtime folder, no programs installed unless asked); false when it does not come.
    bool StartServer(const std::vector<std::string>& extra = {"--no-install"});
    void StopServer();

    // Starts the test client with a script; it runs with this test's runtime folder and server.
    Process& StartClient(const std::string& script,
                         const std::vector<std::string>& environment = {});
    // Waits until a line of the client's output contains text; the line.
    std::optional<std::string> WaitForLine(const Process& client, const std::string& text);
    // The first line of the output that starts with prefix, when there is one now.
    std::optional<std::string> LineStartingWith(const Process& client, const std::string& prefix);
    void Kill(Process& client);

    headunit::ControlClient& Control();
    std::optional<headunit::WindowRow> WindowOfClass(const std::u16string& className);
    // Waits until the screen shows the colour (0xRRGGBB) at a point.
    bool WaitForPixel(int x, int y, uint32_t rgb);
    std::optional<uint32_t> PixelAt(int x, int y);

    testing_support::TempDeviceRoot root;
    std::string runtime;
    std::string socket;
    std::optional<Process> server;
    std::vector<std::unique_ptr<Process>> clients;

private:
    static std::string DefaultClient();

    std::string clientProgram_;
    std::optional<testing_support::TempRuntimeFolder> runtimeFolder_;
    std::optional<testing_support::ScopedEnv> display_;
    std::optional<headunit::ControlClient> control_;
};

} // namespace headunit_testing
