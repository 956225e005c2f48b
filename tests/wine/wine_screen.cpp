/*
 * Lays the prefix out as the head unit's file system, starts Xvfb on a free display, starts
 * Corvina under Wine on that display, and then lets a test drive it. Start checks the X server
 * with a 1x1 capture and Corvina with a WM_NULL post, so Corvina's window is up before any Tap,
 * Post or Screenshot. All three use the same display string. Post runs post.exe in the same
 * prefix, so it finds Corvina's windows. The destructor closes Corvina first, then ends the
 * prefix's wineserver, then stops Xvfb.
 */
#include "wine_screen.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "x_screen_capture.h"

namespace wine_test {

namespace {

namespace fs = std::filesystem;
using headunit_testing::WaitUntil;

// These match the "800x480x24" screen given to Xvfb, and Screenshot captures exactly this area.
constexpr int kWidth = 800;
constexpr int kHeight = 480;
// The post tool's exit code when no window of the class is up (yet).
constexpr int kPostNoWindow = 1;

// A display number that no X server of this machine holds, from a place that depends on this
// process, so that tests running side by side take different ones.
std::optional<std::string> FreeDisplay() {
    // For pid 1234, 1234 % 200 = 34, so the search starts at :94 and may go up to :293; a display
    // counts as taken when either its socket or its lock file exists.
    const int start = 60 + int(getpid() % 200);
    for (int n = start; n < start + 200; ++n) {
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            return ":" + std::to_string(n);
        }
    }
    return std::nullopt;
}

// A pid of 0 means there is no process to stop; otherwise SIGTERM gets up to 5000 before SIGKILL,
// and the second WaitExit collects the killed process.
void Stop(headunit_testing::Process& process) {
    if (process.pid == 0) {
        return;
    }
    kill(process.pid, SIGTERM);
    if (!headunit_testing::WaitExit(process, 5000)) {
        kill(process.pid, SIGKILL);
        headunit_testing::WaitExit(process);
    }
}

// The head unit's file system in the prefix: Corvina's files fresh, the disk's copy or none, no
// playlist of an earlier run.
bool LayOut(const WinePrefix& prefix, const std::string& disk) {
    const fs::path c = prefix.DriveC();
    std::error_code error;
    for (const char* folder : {"Programs", "USBDisk", "Tools"}) {
        fs::remove_all(c / folder, error);
    }
    // The playlist lives in Wine's lower-case windows folder; removing it makes Corvina start
    // without one.
    fs::remove(c / "windows/PlayList.lst", error);
    fs::create_directories(c / "Programs");
    fs::create_directories(c / "Tools");
    fs::create_directories(c / "Temp");
    // The folders were just removed, so these copies need no overwrite option.
    fs::copy_file(CORVINA_WINDOWS_PROGRAM, c / "Programs/Corvina.exe", error);
    fs::copy_file(HALVANE_WINDOWS_LIBRARY, c / "Programs/Halvane.DLL", error);
    fs::copy_file(POST_WINDOWS_PROGRAM, c / "Tools/post.exe", error);
    if (!disk.empty()) {
        fs::copy(disk, c / "USBDisk", fs::copy_options::recursive, error);
    }
    return !error;
}

} // namespace

bool WineScreen::ToolsPresent() {
    return Shell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") == 0;
}

std::optional<WineScreen> WineScreen::Start(const WinePrefix& prefix, const std::string& disk,
                                            std::string& problem) {
    const auto display = FreeDisplay();
    if (!display || !LayOut(prefix, disk)) {
        problem = "no free X display, or the prefix cannot be laid out";
        return std::nullopt;
    }
    WineScreen screen(prefix, *display);
    // The logs sit in the prefix folder, one level above drive_c, next to the prefix's own files.
    const std::string logs = prefix.DriveC() + "/../";
    // exec replaces the shell, so the process that Stop signals is Xvfb itself rather than
    // /bin/sh.
    screen.xServer_ = headunit_testing::Spawn(
        {"/bin/sh", "-c", "exec Xvfb " + *display + " -screen 0 800x480x24 -nolisten tcp"},
        logs + "xvfb.out");
    if (!screen.xServer_ ||
        !WaitUntil([&] { return headunit_testing::CaptureXScreen(*display, 1, 1).has_value(); })) {
        problem = "Xvfb does not start";
        return std::nullopt;
    }
    // From C:\, so that the device's paths (\Windows, \USBDisk) are the prefix's C: folders; the
    // debug channel that carries OutputDebugString, for the debug lines.
    screen.corvina_ = headunit_testing::Spawn(
        {"/bin/sh", "-c",
         "cd " + Quoted(prefix.DriveC()) + " && exec " + prefix.Environment(*display) +
             " WINEDEBUG=warn+seh wine 'C:\\Programs\\Corvina.exe'"},
        logs + "corvina.out");
    // WM_NULL: posted once Corvina's window is there.
    if (!screen.corvina_ || !screen.Post("CORVINA 0")) {
        // Corvina's log goes into the reason, so a failing test shows Wine's own output.
        problem = "Corvina's window does not show under Wine:\n" +
                  headunit_testing::ReadText(logs + "corvina.out");
        return std::nullopt;
    }
    return screen;
}

// Moving an optional leaves the source engaged, so both are reset here; otherwise the moved-from
// object's destructor would post WM_CLOSE and stop the processes now owned by this one.
WineScreen::WineScreen(WineScreen&& other) noexcept
    : prefix_(other.prefix_), display_(std::move(other.display_)),
      xServer_(std::move(other.xServer_)), corvina_(std::move(other.corvina_)) {
    other.xServer_.reset();
    other.corvina_.reset();
}

// Corvina gets a WM_CLOSE and up to 10000 to exit before it is stopped by signal; the wineserver
// is then killed and waited for while the X server is still up.
WineScreen::~WineScreen() {
    if (corvina_) {
        Post("CORVINA WM_CLOSE");
        if (!headunit_testing::WaitExit(*corvina_, 10000)) {
            Stop(*corvina_);
        }
    }
    if (xServer_) {
        Shell(prefix_->Environment() + " wineserver -k >/dev/null 2>&1; " + prefix_->Environment() +
              " wineserver -w >/dev/null 2>&1");
        Stop(*xServer_);
    }
}

std::optional<platform::Surface> WineScreen::Screenshot() const {
    return headunit_testing::CaptureXScreen(display_, kWidth, kHeight);
}

// The coordinates are pixels of the 800x480 display, button 1 is the left button, and the result
// is whether xdotool exited with 0.
bool WineScreen::Tap(int x, int y) const {
    return Shell("DISPLAY=" + Quoted(display_) + " xdotool mousemove " + std::to_string(x) + " " +
                 std::to_string(y) + " click 1") == 0;
}

// The arguments go to the shell unquoted, so "CORVINA WM_CLOSE" reaches post.exe as two words.
// Only exit code 1 (no window yet) is retried; code 2 ends the wait at once and gives false, as
// does still having no window when WaitUntil stops.
bool WineScreen::Post(const std::string& arguments) const {
    int code = kPostNoWindow;
    WaitUntil([&] {
        code = Shell("cd " + Quoted(prefix_->DriveC()) + " && " + prefix_->Environment(display_) +
                     " wine 'C:\\Tools\\post.exe' " + arguments + " >/dev/null 2>&1");
        return code != kPostNoWindow;
    });
    return code == 0;
}

std::string WineScreen::DebugLines() const {
    // Wine writes each as: ...:warn:seh:OutputDebugStringA "text" with C escapes.
    const std::string marker = "OutputDebugStringA \"";
    // The whole log is read again on each call, so the result holds every line so far; it is empty
    // when Corvina never started.
    std::istringstream log(corvina_ ? headunit_testing::ReadText(corvina_->output) : "");
    std::string lines;
    std::string line;
    while (std::getline(log, line)) {
        const size_t at = line.find(marker);
        if (at == std::string::npos) {
            continue;
        }
        // Copies up to the closing quote. \r, \n and \t become control characters, and any other
        // escaped character (\" or \\) is kept as itself, so an escaped quote does not end the
        // text. For example, "ready\r\n" gives ready followed by CR LF.
        for (size_t i = at + marker.size(); i < line.size() && line[i] != '"'; ++i) {
            if (line[i] != '\\' || i + 1 == line.size()) {
                lines += line[i];
                continue;
            }
            const char escaped = line[++i];
            lines += escaped == 'r'   ? '\r'
                     : escaped == 'n' ? '\n'
                     : escaped == 't' ? '\t'
                                      : escaped;
        }
    }
    return lines;
}

} // namespace wine_test
