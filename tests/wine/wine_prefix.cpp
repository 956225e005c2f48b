#include "wine_prefix.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace wine_test {

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> HostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::optional<WinePrefix> WinePrefix::Make() {
    if (Shell("command -v wine >/dev/null && command -v wineboot >/dev/null") != 0) {
        return std::nullopt;
    }
    auto folder = platform::TemporaryFolder::Make("wine-prefix");
    if (!folder) {
        return std::nullopt;
    }
    WinePrefix prefix(std::move(*folder));
    // About 14 s, once a prefix; -i makes it without starting anything else.
    if (Shell(prefix.Environment() + " wineboot -i >/dev/null 2>&1") != 0) {
        return std::nullopt;
    }
    return prefix;
}

WinePrefix::~WinePrefix() {
    if (folder_.Path().empty()) {
        return;
    }
    // The wineserver outlives the programs by a few seconds: it goes now, before its folder.
    Shell(Environment() + " wineserver -k >/dev/null 2>&1; " + Environment() +
          " wineserver -w >/dev/null 2>&1");
}

bool WinePrefix::UseVirtualDesktop(int width, int height) const {
    // The registry files are written by the wineserver as it ends: it must be gone before they
    // are added to.
    if (Shell(Environment() + " wineserver -w >/dev/null 2>&1") != 0) {
        return false;
    }
    std::ofstream user(folder_.Path() + "/user.reg", std::ios::app);
    user << "\n[Software\\\\Wine\\\\Explorer]\n\"Desktop\"=\"HeadUnit\"\n"
         << "\n[Software\\\\Wine\\\\Explorer\\\\Desktops]\n\"HeadUnit\"=\"" << width << "x"
         << height
         << "\"\n"
         // Black behind the windows, as our head unit's screen is where no window is.
         << "\n[Control Panel\\\\Colors]\n\"Background\"=\"0 0 0\"\n"
         // A program that dies ends without the crash dialog, its backtrace on standard error.
         << "\n[Software\\\\Wine\\\\WineDbg]\n\"ShowCrashDialog\"=dword:00000000\n";
    return bool(user);
}

std::string WinePrefix::Environment(const std::string& display) const {
    // env takes its options before the variables it sets.
    const std::string unset = display.empty() ? "env -u DISPLAY" : "env";
    const std::string screen = display.empty() ? "" : " DISPLAY=" + Quoted(display);
    return unset + " -u WAYLAND_DISPLAY WINEPREFIX=" + Quoted(folder_.Path()) + screen +
           " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' WINEARCH=win64";
}

WineRun WinePrefix::Run(const std::string& program, const std::string& argument) const {
    const std::string out = folder_.Path() + "/run.stdout";
    const std::string err = folder_.Path() + "/run.stderr";
    WineRun run;
    run.code =
        Shell("cd " + Quoted(DriveC()) + " && " + Environment() + " wine " + Quoted(program) + " " +
              Quoted(argument) + " >" + Quoted(out) + " 2>" + Quoted(err));
    run.out = HostFile(out).value_or("");
    run.err = HostFile(err).value_or("");
    return run;
}

} // namespace wine_test
