// Processes: CreateProcessW starts the host executable installed at a device path.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device_fs.h"
#include "platform/device_root.h"
#include "platform/program.h"
#include "platform/unicode.h"
#include "platform/unique_fd.h"
#include "waitable.h"

extern char** environ;

namespace platform {

namespace {

// How often a timed wait for a process looks again.
constexpr auto kProcessPoll = std::chrono::milliseconds(5);

class ProcessState {
public:
    explicit ProcessState(pid_t pid) : pid_(pid) {}

    // Reaps the child when it has ended; with block, waits for that.
    bool Reap(bool block) {
        std::lock_guard lock(mutex_);
        if (reaped_) {
            return true;
        }
        int status = 0;
        pid_t result;
        do {
            result = waitpid(pid_, &status, block ? 0 : WNOHANG);
        } while (result < 0 && errno == EINTR);
        if (result == pid_) {
            reaped_ = true;
            exitCode_ =
                WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
        } else if (result < 0) {
            reaped_ = true; // not ours any more
        }
        return reaped_;
    }

    DWORD ExitCode() {
        std::lock_guard lock(mutex_);
        return reaped_ ? exitCode_ : STILL_ACTIVE;
    }

    ~ProcessState() {
        if (!reaped_) {
            // Nobody waits for it any more: reap it when it ends, so that no zombie is left.
            std::thread([pid = pid_] {
                int status;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

private:
    std::mutex mutex_;
    pid_t pid_;
    bool reaped_ = false;
    DWORD exitCode_ = STILL_ACTIVE;
};

class ProcessObject : public Waitable {
public:
    explicit ProcessObject(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}

    DWORD Wait(clock::Millis deadline) override {
        // Process lifetimes are real time, whatever clock the caller runs on.
        if (deadline == clock::kForever) {
            state_->Reap(true);
            return WAIT_OBJECT_0;
        }
        const auto realDeadline =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(deadline - std::min(deadline, clock::Now()));
        while (!state_->Reap(false)) {
            if (std::chrono::steady_clock::now() >= realDeadline) {
                return WAIT_TIMEOUT;
            }
            std::this_thread::sleep_for(kProcessPoll);
        }
        return WAIT_OBJECT_0;
    }

    ProcessState& State() { return *state_; }

private:
    std::shared_ptr<ProcessState> state_;
};

// The log a started program writes to when the starter asks for program logs
// (kProgramLogsVariable): open, ready to become its standard output and error; invalid when none is
// asked for or it cannot be opened, and the program then writes where its starter does.
UniqueFd OpenProgramLog(const std::string& programHost) {
    const char* folder = std::getenv(kProgramLogsVariable);
    if (folder == nullptr || *folder == 0) {
        return UniqueFd();
    }
    const std::string name = programHost.substr(programHost.rfind('/') + 1);
    const std::string path = std::string(folder) + "/" + name + ".log";
    return UniqueFd(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
}

// Starts the program, its standard output and error to the log when there is one.
int Spawn(pid_t& pid, const std::string& program, char* const argv[], char* const envp[]) {
    const UniqueFd log = OpenProgramLog(program);
    if (!log.Valid()) {
        return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, log.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, log.Get(), STDERR_FILENO);
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

} // namespace

HINSTANCE ProgramInstance() {
    return reinterpret_cast<HINSTANCE>(uintptr_t(0x00400000));
}

std::u16string ProgramDevicePath() {
    if (const char* module = std::getenv(kModuleVariable); module != nullptr && *module != 0) {
        return Utf8ToUtf16(module);
    }
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        return u"\\";
    }
    const std::string host(exe, size_t(n));
    if (auto device = DevicePathOf(host)) {
        return *device;
    }
    return u"\\" + Utf8ToUtf16(host.substr(host.rfind('/') + 1));
}

} // namespace platform

BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL, DWORD flags, LPVOID environment, LPCWSTR,
                    LPSTARTUPINFOW, LPPROCESS_INFORMATION information) {
    using namespace platform;
    if (application == nullptr || flags != 0 || environment != nullptr) {
        SetLastError(application == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    auto resolved = fs::Resolve(application, fs::Lookup::Existing);
    if (!resolved) {
        return FALSE;
    }
    if (!S_ISREG(resolved->info.st_mode) || (resolved->info.st_mode & S_IXUSR) == 0) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return FALSE;
    }
    const std::u16string devicePath =
        DevicePathOf(resolved->host).value_or(std::u16string(application));
    const std::string arguments = commandLine != nullptr ? Utf16ToUtf8(commandLine) : std::string();

    // The child gets the command line unchanged, as one argument, and learns its device path.
    std::vector<std::string> env;
    const std::string moduleEntry = std::string(kModuleVariable) + "=";
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).substr(0, moduleEntry.size()) != moduleEntry) {
            env.emplace_back(*e);
        }
    }
    env.push_back(moduleEntry + Utf16ToUtf8(devicePath));
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string program = resolved->host;
    std::string argument = arguments;
    std::vector<char*> argv{program.data()};
    if (!argument.empty()) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    int error;
    {
        NonCancellableSection section; // a terminated thread never starts a program
        error = Spawn(pid, program, argv.data(), envp.data());
    }
    if (error != 0) {
        SetLastError(fs::ErrorFromErrno(error));
        return FALSE;
    }
    auto state = std::make_shared<ProcessState>(pid);
    if (information != nullptr) {
        information->hProcess = AddHandle(std::make_shared<ProcessObject>(state));
        information->hThread = AddHandle(std::make_shared<ProcessObject>(state));
        information->dwProcessId = DWORD(pid);
        information->dwThreadId = DWORD(pid);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto object = platform::LookupHandle<platform::ProcessObject>(process);
    if (!object || exitCode == nullptr) {
        return FALSE;
    }
    object->State().Reap(false);
    *exitCode = object->State().ExitCode();
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR name, DWORD size) {
    if (module != nullptr && module != platform::ProgramInstance()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (name == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::u16string path = platform::ProgramDevicePath();
    const size_t n = std::min<size_t>(path.size(), size - 1);
    path.copy(name, n);
    name[n] = 0;
    SetLastError(n < path.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    return n < path.size() ? size : DWORD(n);
}
