#include "wine_prefix.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace wine_test {

namespace {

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

} // namespace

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

std::string WinePrefix::Environment() const {
    return "env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=" + Quoted(folder_.Path()) +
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
