// The headunit command: its arguments, its errors without a server, and the control subcommands
// and the install step against a running one.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "headunit_fixture.h"
#include "shared/headunit_interface.h"

namespace {

using headunit_testing::HeadUnitTest;
using headunit_testing::ReadText;
using headunit_testing::Spawn;
using headunit_testing::WaitExit;

// Adds to the head-unit fixture a helper that runs the headunit program once per call and hands
// back its exit code together with everything it printed.
class HeadunitCommand : public HeadUnitTest {
protected:
    // Runs headunit with arguments; its exit code and output.
    std::pair<int, std::string> Run(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{HEADUNIT_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Each run writes its own numbered file (command0.out, then command1.out, …), so text left
        // by an earlier run in the same test is never read as the output of a later one.
        const std::string output = runtime + "/command" + std::to_string(runs_++) + ".out";
        auto process = Spawn(argv, output);
        // If the process could not be started, the result is -1 with empty output, and no test
        // expects an exit code of -1.
        if (!process) {
            return {-1, ""};
        }
        // An exit status that WaitExit cannot report also becomes -1, so it fails every expected
        // code.
        const int code = WaitExit(*process).value_or(-1);
        return {code, ReadText(output)};
    }

private:
    // Counts the runs of one test; it only names their output files.
    int runs_ = 0;
};

// None of these tests starts a server, and a missing server gives exit code 3. Getting code 2 with
// a pointer to --help therefore shows that bad arguments are rejected before the socket is ever
// tried.
TEST_F(HeadunitCommand, WrongArgumentsAreNamedBeforeTheServerIsLookedFor) {
    const std::vector<std::vector<std::string>> cases{
        {"tap", "1"},
        {"tap", "800", "0"},
        {"press", "1", "-1"},
        {"key", "256"},
        {"key"},
        {"mcu", "set", "5", "300"},
        {"mcu", "report", "x", "1"},
        {"mcu", "clear"},
        {"usb", "eject"},
        {"screenshot"},
        {"windows", "all"},
        {"frobnicate"},
        {"serve", "--colour"},
        {"serve", "--root"},
        {"serve", "--disk", "a", "--no-disk"},
        {"post", "CORVINA"},
        {"post", "CORVINA", "WM_NOTHING"},
        {"post", "CORVINA", "WM_CLOSE", "1"},
        {"post", "", "2025"},
        {"post", "CORVINA", "2025", "x", "0"},
        {"post", "CORVINA", "2025", "1", "4294967296"},
        {"power-cycle", "now"},
    };
    for (const auto& arguments : cases) {
        const auto [code, output] = Run(arguments);
        // Every case has at least one argument, so arguments[0] can be printed to tell which case
        // failed.
        EXPECT_EQ(code, 2) << arguments[0] << " " << output;
        EXPECT_NE(output.find("headunit --help"), std::string::npos) << output;
    }
}

TEST_F(HeadunitCommand, AnUnknownMessageNameIsNamedWithTheNamesItTakes) {
    // The unknown name is echoed back, and the output lists the names the command does accept;
    // WM_BROWSER_SHOW stands as one of them.
    const auto [code, output] = Run({"post", "CORVINA", "WM_BROWSER_SHOUT"});
    EXPECT_EQ(code, 2);
    EXPECT_NE(output.find("unknown message WM_BROWSER_SHOUT"), std::string::npos) << output;
    EXPECT_NE(output.find("WM_BROWSER_SHOW"), std::string::npos) << output;
}

TEST_F(HeadunitCommand, WithoutAServerItSaysSo) {
    const auto [code, output] = Run({"windows"});
    EXPECT_EQ(code, 3);
    // The message must name the fixture's socket path, so it shows where the command looked.
    EXPECT_NE(output.find("no head unit runs at " + socket), std::string::npos) << output;
}

TEST_F(HeadunitCommand, HelpShowsEveryKeyOfTheHeadUnit) {
    const auto [code, output] = Run({"--help"});
    EXPECT_EQ(code, 0);
    for (int key : {KEY_MODE, KEY_PREVIOUS, KEY_NEXT, KEY_PAGE_FORWARD, KEY_PAGE_BACK, KEY_ENTER,
                    KEY_AUDIO, KEY_VIDEO, KEY_PHOTO, KEY_AUX_ON, KEY_AUX_OFF}) {
        // Each key must appear as its code right-aligned in three columns with two spaces after; a
        // code of 5 is searched for as "   5  ". The 8 bytes hold one space, three digits, two
        // spaces and the terminating zero.
        char code_text[8];
        std::snprintf(code_text, sizeof code_text, " %3d  ", key);
        EXPECT_NE(output.find(code_text), std::string::npos) << "key code " << key;
    }
    EXPECT_NE(output.find("headunit post CLASS MESSAGE [WPARAM LPARAM]"), std::string::npos);
    EXPECT_NE(output.find("headunit power-cycle"), std::string::npos);
}

TEST_F(HeadunitCommand, ControlsTheRunningHeadUnit) {
    ASSERT_TRUE(StartServer());
    // Waiting for the client's "looping" line and for its red pixel on screen makes sure the
    // window exists before the windows list is queried.
    auto& alpha = StartClient("window ALPHA 0 0 200 100 ff0000; loop");
    ASSERT_TRUE(WaitForLine(alpha, "looping"));
    ASSERT_TRUE(WaitForPixel(10, 10, 0xff0000));

    auto [code, output] = Run({"windows"});
    EXPECT_EQ(code, 0);
    EXPECT_NE(output.find("ALPHA"), std::string::npos) << output;
    EXPECT_NE(output.find("0,0 200x100"), std::string::npos) << output;
    EXPECT_NE(output.find("shown   normal"), std::string::npos) << output;

    // The point 10,20 lies inside ALPHA's 200x100 area at the origin. The command reports the
    // class it hit, and the client logs the matching pen-up.
    std::tie(code, output) = Run({"tap", "10", "20"});
    EXPECT_EQ(code, 0);
    EXPECT_NE(output.find("of class ALPHA"), std::string::npos) << output;
    EXPECT_TRUE(WaitForLine(alpha, "pen up 10 20"));

    const std::string png = runtime + "/screen.png";
    std::tie(code, output) = Run({"screenshot", png});
    EXPECT_EQ(code, 0) << output;
    std::ifstream file(png, std::ios::binary);
    std::vector<unsigned char> head(24);
    file.read(reinterpret_cast<char*>(head.data()), 24);
    // A file shorter than 24 bytes fails here instead of being checked against the zero-filled
    // buffer.
    ASSERT_TRUE(file);
    // In a PNG the signature bytes 1 and 2 are 'P' and 'N'. The IHDR chunk stores width at bytes
    // 16–19 and height at bytes 20–23, both big-endian, so 800x480 means the whole screen was
    // captured.
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 800) << "width";
    EXPECT_EQ((head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23], 480) << "height";

    EXPECT_EQ(Run({"mcu", "set", "5", "7"}).first, 0);
    std::tie(code, output) = Run({"mcu", "log"});
    EXPECT_NE(output.find("value parameter 5 = 7"), std::string::npos) << output;

    std::tie(code, output) = Run({"mcu", "report", "12", "25"});
    // No CORVINA window exists in this test, so report is refused with code 1 and the output names
    // the class it needed.
    EXPECT_EQ(code, 1) << "refused: no Corvina window";
    EXPECT_NE(output.find("CORVINA"), std::string::npos) << output;
}

TEST_F(HeadunitCommand, PostsTheInterfacesMessagesByNameOrNumber) {
    ASSERT_TRUE(StartServer());
    auto& corvina =
        StartClient("register WM_USB_GET_MODE; window CORVINA 0 0 800 480 000000; loop");
    ASSERT_TRUE(WaitForLine(corvina, "looping"));
    // The number given to WM_USB_GET_MODE is only known at run time. It is the last
    // space-separated word of the client's register line.
    const auto registered = LineStartingWith(corvina, "register WM_USB_GET_MODE = ");
    ASSERT_TRUE(registered);
    const std::string usbGetMode = registered->substr(registered->rfind(' ') + 1);

    // Class and message names are matched in any letter case, and numbers may be written in hex.
    // An omitted wParam or lParam arrives as 0, and -1 arrives unchanged.
    const std::pair<std::vector<std::string>, std::string> delivered[] = {
        {{"post", "CORVINA", "WM_BROWSER_SHOW", "1", "1"}, "got 0x7e9 w=1 l=1"},
        {{"post", "corvina", "wm_setting_changed", "4", "-1"}, "got 0x272a w=4 l=-1"},
        {{"post", "CORVINA", "0xbd0"}, "got 0xbd0 w=0 l=0"},
        {{"post", "CORVINA", "WM_USB_GET_MODE", "1", "0x1"}, "got " + usbGetMode + " w=1 l=1"},
    };
    for (const auto& [arguments, line] : delivered) {
        const auto [code, output] = Run(arguments);
        EXPECT_EQ(code, 0) << output;
        // The confirmation repeats the message exactly as it was written on the command line.
        EXPECT_NE(output.find(arguments[2] + ": posted message"), std::string::npos) << output;
        EXPECT_TRUE(WaitForLine(corvina, line));
    }

    // Both refusals exit with code 1, as does the report refused above.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"post", "NOSUCH", "WM_CLOSE"}, "no window of class NOSUCH"},
        // WM_COPYDATA: its lParam would be taken for a pointer in Corvina's process.
        {{"post", "CORVINA", "74", "0", "4096"}, "only WM_CLOSE and messages from WM_USER"},
    };
    for (const auto& [arguments, text] : refused) {
        const auto [code, output] = Run(arguments);
        EXPECT_EQ(code, 1) << output;
        EXPECT_NE(output.find(text), std::string::npos) << output;
    }

    // WM_CLOSE is the one message below WM_USER that may be posted; the client logs "close" when
    // it arrives.
    EXPECT_EQ(Run({"post", "CORVINA", "WM_CLOSE"}).first, 0);
    EXPECT_TRUE(WaitForLine(corvina, "close"));
}

TEST_F(HeadunitCommand, ServeInstallsTheBuiltPrograms) {
    // With an empty list of extra arguments the server installs the programs. They are checked to
    // be executable copies under the root's Programs folder, not links.
    ASSERT_TRUE(StartServer({}));
    namespace fs = std::filesystem;
    const fs::path programs = fs::path(root.Host()) / "Programs";
    EXPECT_TRUE(fs::is_regular_file(programs / "Veltrix.exe"));
    EXPECT_TRUE(fs::is_regular_file(programs / "Halvane.DLL"));
    const auto perms = fs::status(programs / "Veltrix.exe").permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::is_symlink(programs / "Veltrix.exe")) << "a copy, not a link";
}

TEST_F(HeadunitCommand, ServeRemovesTheRootItMadeOnEveryWayOut) {
    namespace fs = std::filesystem;
    // Each case starts a fresh serve with TMPDIR set to an empty folder. That folder must be empty
    // again after exit, whether the run failed or was stopped by a signal.
    ASSERT_TRUE(StartServer()); // holds this test's socket, so a second server there is refused
    const std::string temporary = runtime + "/tmp";
    const std::string elsewhere = runtime + "/other"; // a runtime folder where nothing serves
    fs::create_directories(temporary);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int code;
    };
    const Case cases[] = {
        {"a disk folder that does not exist",
         {"--runtime", elsewhere, "--disk", runtime + "/none"},
         1},
        {"a socket another server holds", {"--runtime", runtime}, 1},
        {"a stop signal", {"--runtime", elsewhere}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv{HEADUNIT_PROGRAM, "serve", "--headless", "--no-install"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const std::string output = runtime + "/fresh.out";
        auto serve = Spawn(argv, output, {"TMPDIR=" + temporary});
        ASSERT_TRUE(serve) << c.what;
        if (c.code == 0) {
            // SIGTERM is sent only once "export" appears in the output, so the signal reaches a
            // server that is fully up rather than one still starting.
            ASSERT_TRUE(headunit_testing::WaitUntil([&] {
                return ReadText(output).find("export") != std::string::npos;
            })) << ReadText(output);
            kill(serve->pid, SIGTERM);
        }
        EXPECT_EQ(WaitExit(*serve), c.code) << c.what << ": " << ReadText(output);
        EXPECT_TRUE(fs::is_empty(temporary)) << c.what << ": the fresh root stays";
    }
}

// Children of a process that have ended and were not reaped.
std::vector<pid_t> ZombiesOf(pid_t parent) {
    namespace fs = std::filesystem;
    std::vector<pid_t> zombies;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        // Entries of /proc that are not processes give no stat text, have no ')', and are skipped.
        const std::string stat = ReadText(entry.path().string() + "/stat");
        // The state and parent pid follow the last ')', whatever the name holds. In "12 (a) b) Z 9
        // …" the search lands on the last ')', leaving state Z and parent 9; std::stol then reads
        // 12 from the front.
        const size_t close = stat.rfind(')'); // the command name may hold anything
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(stat.substr(close + 1));
        char state = 0;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent && state == 'Z') {
            zombies.push_back(pid_t(std::stol(stat)));
        }
    }
    return zombies;
}

TEST_F(HeadunitCommand, ServeReapsTheProgramsItLaunchedWhenTheyEnd) {
    // The tag extractor ends at once, without a file to read.
    ASSERT_TRUE(StartServer({"--launch", "\\Programs\\Veltrix.exe \\missing.m4a"}));
    // The server's own log line shows that it saw the launched program end. Only after that is it
    // checked that no unreaped child is left and that the server still answers.
    EXPECT_TRUE(headunit_testing::WaitUntil([&] {
        return ReadText(runtime + "/server.out")
                   .find("headunit: \\Programs\\Veltrix.exe \\missing.m4a ended with code") !=
               std::string::npos;
    })) << ReadText(runtime + "/server.out");
    EXPECT_TRUE(ZombiesOf(server->pid).empty()) << "reaped while the server runs";
    EXPECT_TRUE(Control().Windows()) << "and the server goes on";
}

TEST_F(HeadunitCommand, ServeEndsEveryProgramStartedForItOnItsWayOut) {
    // A program that starts another and ends at once, so that the other's parent is gone, as a
    // player's whose Corvina was power-cycled.
    const std::string pidFile = runtime + "/grandchild.pid";
    root.WriteFile("\\Programs\\Starter.exe",
                   "#!/bin/sh\nsleep 600 &\necho $! > \"$HEADUNIT_RUNTIME/pid.tmp\"\n"
                   "mv \"$HEADUNIT_RUNTIME/pid.tmp\" \"$HEADUNIT_RUNTIME/grandchild.pid\"\n");
    ASSERT_EQ(chmod(root.HostOf("\\Programs\\Starter.exe").c_str(), 0755), 0);
    ASSERT_TRUE(StartServer({"--no-install", "--launch", "\\Programs\\Starter.exe"}));
    pid_t grandchild = 0;
    ASSERT_TRUE(headunit_testing::WaitUntil([&] {
        // As long as the file is missing the read fails, grandchild stays 0, and the wait goes on.
        std::ifstream(pidFile) >> grandchild;
        return grandchild > 0;
    }));
    EXPECT_EQ(kill(grandchild, 0), 0) << "it runs while the head unit does";

    StopServer();
    // kill with signal 0 only probes whether the process exists; a nonzero result after StopServer
    // means the grandchild ended with the server.
    EXPECT_NE(kill(grandchild, 0), 0) << "and has ended with it";
    kill(grandchild, SIGKILL); // whatever happened, nothing of the test is left running
}

TEST_F(HeadunitCommand, ProgramsWriteToLogsOfTheirOwnUnlessServeIsVerbose) {
    root.WriteFile("\\Programs\\Talker.exe",
                   "#!/bin/sh\necho 'said on standard output'\necho 'said on error' >&2\n");
    ASSERT_EQ(chmod(root.HostOf("\\Programs\\Talker.exe").c_str(), 0755), 0);
    struct Case {
        std::vector<std::string> extra;
        bool onTheTerminal;
    };
    // Without --verbose, both standard output and standard error of a launched program go to
    // runtime/Talker.exe.log and not to the server's own output; with --verbose it is the other
    // way round.
    for (const Case& c : {Case{{}, false}, Case{{"--verbose"}, true}}) {
        std::vector<std::string> arguments{"--no-install", "--launch", "\\Programs\\Talker.exe"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        ASSERT_TRUE(StartServer(arguments));
        ASSERT_TRUE(headunit_testing::WaitUntil([&] {
            return ReadText(runtime + "/server.out").find("Talker.exe ended") != std::string::npos;
        })) << ReadText(runtime + "/server.out");
        StopServer();
        const std::string terminal = ReadText(runtime + "/server.out");
        const std::string log = ReadText(runtime + "/Talker.exe.log");
        for (const char* line : {"said on standard output", "said on error"}) {
            EXPECT_EQ(terminal.find(line) != std::string::npos, c.onTheTerminal) << line;
            EXPECT_EQ(log.find(line) != std::string::npos, !c.onTheTerminal) << line;
        }
        EXPECT_NE(terminal.find("program logs"), std::string::npos)
            << "the banner says where they are";
        // Removing the log keeps the verbose case from finding the first case's lines.
        std::filesystem::remove(runtime + "/Talker.exe.log");
    }
}

} // namespace
