#include "headunit/serve_command.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include <windows.h>

#include "headunit/descendant_processes.h"
#include "headunit/front_end.h"
#include "headunit/sdl_front_end.h"
#include "headunit/server/display_server.h"
#include "headunit/server/fresh_root.h"
#include "headunit/server/printable.h"
#include "headunit/server/program_install.h"
#include "platform/device_root.h"
#include "platform/display_socket.h"
#include "platform/program.h"
#include "platform/runtime_dir.h"
#include "platform/unicode.h"

namespace headunit {

namespace fs = std::filesystem;

namespace {

struct ServeOptions {
    bool headless = false;
    std::string root;
    std::string runtime;
    std::string disk;
    std::string diskImage;
    bool readOnly = false;
    bool demoDisk = false;
    bool noDisk = false;
    bool install = true;
    bool verbose = false; // the programs' output on this terminal, not in logs of their own
    std::vector<std::string> launches;
};

DisplayServer* runningServer = nullptr;

void StopOnSignal(int) {
    if (runningServer != nullptr) {
        runningServer->RequestStop();
    }
}

// A launched program ended: the serve loop reaps it at once, also when the server is idle.
void WakeOnChild(int) {
    const int saved = errno;
    if (runningServer != nullptr) {
        runningServer->Wake();
    }
    errno = saved;
}

bool Parse(const std::vector<std::string>& arguments, ServeOptions& options, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = a + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--demo-disk") {
            options.demoDisk = true;
        } else if (a == "--no-disk") {
            options.noDisk = true;
        } else if (a == "--no-install") {
            options.install = false;
        } else if (a == "--root") {
            if (!value(options.root)) {
                return false;
            }
        } else if (a == "--runtime") {
            if (!value(options.runtime)) {
                return false;
            }
        } else if (a == "--disk") {
            if (!value(options.disk)) {
                return false;
            }
        } else if (a == "--disk-image") {
            if (!value(options.diskImage)) {
                return false;
            }
        } else if (a == "--read-only") {
            options.readOnly = true;
        } else if (a == "--verbose") {
            options.verbose = true;
        } else if (a == "--launch") {
            std::string line;
            if (!value(line)) {
                return false;
            }
            options.launches.push_back(line);
        } else {
            error = "serve does not know " + a;
            return false;
        }
    }
    if (int(!options.disk.empty()) + int(!options.diskImage.empty()) + int(options.demoDisk) +
            int(options.noDisk) >
        1) {
        error = "choose one of --disk, --disk-image, --demo-disk and --no-disk";
        return false;
    }
    if (options.readOnly && options.diskImage.empty()) {
        error = "--read-only goes with --disk-image";
        return false;
    }
    return true;
}

// A program the server started. Its process handle stays open until it has ended and is reaped,
// so that its process id cannot go to another process while the server may still signal it.
struct Launched {
    std::string line;
    pid_t pid = 0;
    HANDLE process = nullptr;
};

// Reaps the launched programs that have ended, so that none stays a zombie while the server runs.
void ReapEnded(std::vector<Launched>& launched) {
    std::erase_if(launched, [](const Launched& program) {
        if (WaitForSingleObject(program.process, 0) != WAIT_OBJECT_0) {
            return false;
        }
        DWORD code = 0;
        GetExitCodeProcess(program.process, &code);
        std::printf("headunit: %s ended with code %lu\n", Printable(program.line).c_str(),
                    static_cast<unsigned long>(code));
        std::fflush(stdout);
        CloseHandle(program.process);
        return true;
    });
}

// Starts a program of the device: its device path, then its command line.
std::optional<Launched> Launch(const std::string& line) {
    const size_t space = line.find(' ');
    std::u16string program = platform::Utf8ToUtf16(line.substr(0, space));
    std::u16string commandLine = space == std::string::npos
                                     ? std::u16string()
                                     : platform::Utf8ToUtf16(line.substr(space + 1));
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, nullptr, &info)) {
        return std::nullopt;
    }
    CloseHandle(info.hThread);
    return Launched{line, pid_t(info.dwProcessId), info.hProcess};
}

// The device root: the one given, or a fresh one (with the demo disk unless another disk is
// chosen) that goes with `fresh` on every way out of the server; the fresh roots that killed
// servers left behind go before it is made. Nothing, said why, when it is no folder.
std::optional<std::string> PrepareRoot(ServeOptions& options, std::optional<FreshRoot>& fresh) {
    if (options.root.empty()) {
        fresh = FreshRoot::Make("headunit-root");
        if (!fresh) {
            std::fprintf(stderr,
                         "headunit serve: cannot make a device root in the temporary folder\n");
            return std::nullopt;
        }
        options.root = fresh->Path();
        if (!options.noDisk && options.disk.empty() && options.diskImage.empty()) {
            options.demoDisk = true;
        }
    }
    std::error_code fsError;
    fs::create_directories(options.root, fsError);
    const std::string root = fs::weakly_canonical(options.root, fsError).string();
    if (!fs::is_directory(root, fsError)) {
        std::fprintf(stderr, "headunit serve: the device root %s is not a folder\n", root.c_str());
        return std::nullopt;
    }
    // The folders the programs write into.
    for (const char* folder : {"Windows", "Temp", "Programs"}) {
        fs::create_directories(fs::path(root) / folder, fsError);
    }
    return root;
}

std::unique_ptr<FrontEnd> OpenFrontEnd(bool headless) {
    if (headless) {
        return std::make_unique<HeadlessFrontEnd>();
    }
    std::string error;
    auto frontEnd = SdlFrontEnd::Open(error);
    if (!frontEnd) {
        std::fprintf(stderr, "headunit serve: %s; use --headless without a display\n",
                     error.c_str());
    }
    return frontEnd;
}

// Inserts the disk the options ask for; what the banner says of the disk, or nothing when the
// insert failed (said why).
std::optional<std::string> InsertFirstDisk(DisplayServer& server, const ServeOptions& options,
                                           const std::string& root) {
    if (!options.diskImage.empty()) {
        // Never a folder instead: a missing FUSE or fusefat is said, and the server stops.
        const UsbResult inserted = server.InsertUsbImage(options.diskImage, options.readOnly);
        if (!inserted.ok) {
            std::fprintf(stderr, "headunit serve: %s\n", inserted.message.c_str());
            return std::nullopt;
        }
        return inserted.message;
    }
    if (options.demoDisk || !options.disk.empty()) {
        const UsbResult inserted = server.InsertUsb(options.disk);
        for (const std::string& note : inserted.notes) {
            std::fprintf(stderr, "headunit serve: %s\n", Printable(note).c_str());
        }
        if (!inserted.ok) {
            std::fprintf(stderr, "headunit serve: %s\n", Printable(inserted.message).c_str());
            return std::nullopt;
        }
        return inserted.message;
    }
    return UsbDisk(root).Present() ? "the root's own USBDisk folder" : "none";
}

std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const auto& name : names) {
        joined += (joined.empty() ? "" : ", ") + name;
    }
    return joined;
}

struct Banner {
    bool headless = false;
    std::string socket;
    std::string root;
    bool freshRoot = false;
    std::string disk;
    std::string runtime;
    bool verbose = false;
};

void PrintBanner(const Banner& b, const InstallReport& installed) {
    std::printf("headunit: serving the 800 x 480 screen %s\n",
                b.headless ? "headless (see it with: headunit screenshot FILE.png)"
                           : "in a window");
    std::printf("  socket       %s\n", b.socket.c_str());
    std::printf("  device root  %s%s\n", b.root.c_str(), b.freshRoot ? " (made for this run)" : "");
    std::printf("  USB disk     %s\n", b.disk.c_str());
    const std::string names = Joined(installed.installed);
    std::printf("  programs     %s in \\Programs\n", names.empty() ? "none" : names.c_str());
    if (!installed.missing.empty()) {
        std::printf("  not built    %s\n", Joined(installed.missing).c_str());
    }
    std::printf("  program logs %s\n",
                b.verbose ? "here (--verbose)"
                          : (b.runtime + "/PROGRAM.log, e.g. Corvina.exe.log").c_str());
    std::printf("Programs and the headunit command reach this head unit with:\n");
    std::printf("  export HEADUNIT_RUNTIME=%s HEADUNIT_ROOT=%s\n", b.runtime.c_str(),
                b.root.c_str());
    std::fflush(stdout);
}

// From here a stop signal ends the serve loop, which then tidies up, and a launched program's end
// wakes it.
void CatchSignals(DisplayServer& server) {
    runningServer = &server;
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGTERM, StopOnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGCHLD, WakeOnChild);
}

// Every program the server or its programs started ends with the head unit, on every way out of
// the serve command: asked to end, then killed if it does not. The server's own helper (an image
// disk's fusefat) is left to the server, which unmounts the image cleanly once the programs that
// held files on it have ended.
struct EndProgramsWithTheHeadUnit {
    explicit EndProgramsWithTheHeadUnit(const DisplayServer& server) : server_(server) {}
    EndProgramsWithTheHeadUnit(const EndProgramsWithTheHeadUnit&) = delete;
    EndProgramsWithTheHeadUnit& operator=(const EndProgramsWithTheHeadUnit&) = delete;
    ~EndProgramsWithTheHeadUnit() {
        const std::vector<pid_t> helpers = server_.HelperProcesses();
        for (const pid_t pid : EndDescendants(std::chrono::milliseconds(2000), helpers)) {
            std::fprintf(stderr, "headunit serve: process %d did not end when asked; killed\n",
                         int(pid));
        }
    }

private:
    const DisplayServer& server_;
};

// Starts the programs asked for and serves until a signal or the window stops the server.
void ServeUntilStopped(DisplayServer& server, FrontEnd& frontEnd,
                       const std::vector<std::string>& launches) {
    std::vector<Launched> launched;
    for (const std::string& line : launches) {
        if (auto program = Launch(line)) {
            launched.push_back(*program);
        } else {
            std::fprintf(stderr, "headunit serve: cannot start %s\n", line.c_str());
        }
    }
    std::vector<pid_t> waited;
    while (!server.Stopping()) {
        server.Turn(frontEnd.PollTimeout());
        try {
            frontEnd.Update(server);
        } catch (const std::exception& error) {
            // The window shows this turn's changes at the next; the head unit goes on.
            std::fprintf(stderr, "headunit serve: the screen was not updated: %s\n", error.what());
        }
        ReapEnded(launched);
        waited = server.HelperProcesses();
        for (const Launched& program : launched) {
            waited.push_back(program.pid);
        }
        // Programs whose parent ended (adopted) leave no zombies either.
        ReapAdopted(waited);
    }
    runningServer = nullptr;
    for (const Launched& program : launched) {
        CloseHandle(program.process);
    }
}

} // namespace

int RunServe(const std::vector<std::string>& arguments) {
    ServeOptions options;
    std::string error;
    if (!Parse(arguments, options, error)) {
        std::fprintf(stderr, "headunit serve: %s (see headunit --help)\n", error.c_str());
        return 2;
    }

    if (!options.runtime.empty()) {
        setenv(platform::kRuntimeVariable, options.runtime.c_str(), 1);
    }
    const auto runtime = platform::RuntimeDirectory();
    if (!runtime) {
        std::fprintf(stderr,
                     "headunit serve: the runtime folder %s is not a private folder of this user\n",
                     options.runtime.empty() ? "(default)" : options.runtime.c_str());
        return 1;
    }

    // The programs it and Corvina start stay its descendants, whichever ends first.
    AdoptDescendants();
    // Declared first, so that it goes last: after the server and the front end, on every return.
    std::optional<FreshRoot> freshRoot;
    const auto root = PrepareRoot(options, freshRoot);
    if (!root) {
        return 1;
    }
    const std::string socket = *runtime + "/" + platform::display::kSocketName;
    setenv(platform::kDeviceRootVariable, root->c_str(), 1);
    setenv(platform::display::kDisplayVariable, socket.c_str(), 1);
    // The programs' output, debug lines included, goes to their own logs, so that this terminal
    // shows the head unit's own lines; --verbose leaves it here.
    if (options.verbose) {
        unsetenv(platform::kProgramLogsVariable);
    } else {
        setenv(platform::kProgramLogsVariable, runtime->c_str(), 1);
    }

    InstallReport installed;
    if (options.install && !InstallPrograms(*root, installed)) {
        std::fprintf(stderr, "headunit serve: %s\n", installed.problem.c_str());
        return 1;
    }
    DisplayServer server({socket, *root});
    if (!server.Listen(error)) {
        std::fprintf(stderr, "headunit serve: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<FrontEnd> frontEnd = OpenFrontEnd(options.headless);
    if (!frontEnd) {
        return 1;
    }
    const auto disk = InsertFirstDisk(server, options, *root);
    if (!disk) {
        return 1;
    }
    CatchSignals(server);
    const EndProgramsWithTheHeadUnit endPrograms(server);
    PrintBanner(
        {options.headless, socket, *root, freshRoot.has_value(), *disk, *runtime, options.verbose},
        installed);
    ServeUntilStopped(server, *frontEnd, options.launches);
    frontEnd.reset();
    std::printf("headunit: stopped\n");
    return 0;
}

} // namespace headunit
