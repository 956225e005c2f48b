#include "headunit/descendant_processes.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace headunit {

namespace {

// The children of one process, from every thread's list.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> children;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream list(task.path() / "children");
        for (pid_t child = 0; list >> child;) {
            children.push_back(child);
        }
    }
    return children;
}

// Bounds a walk of the tree: the host's pid space is finite, but a fork bomb may keep it busy.
constexpr size_t kMaxDescendants = 4096;

void SignalAll(const std::vector<pid_t>& pids, int signal) {
    for (const pid_t pid : pids) {
        kill(pid, signal);
    }
}

} // namespace

bool AdoptDescendants() {
    return prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

std::vector<pid_t> Descendants() {
    std::vector<pid_t> found = ChildrenOf(getpid());
    for (size_t i = 0; i < found.size() && found.size() < kMaxDescendants; ++i) {
        for (const pid_t child : ChildrenOf(found[i])) {
            if (std::find(found.begin(), found.end(), child) == found.end()) {
                found.push_back(child);
            }
        }
    }
    return found;
}

void ReapAdopted(std::span<const pid_t> waited) {
    // Looked at without reaping first: a child that someone waits for keeps its status for them.
    for (size_t i = 0; i < kMaxDescendants; ++i) {
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) {
            return;
        }
        if (std::find(waited.begin(), waited.end(), info.si_pid) != waited.end()) {
            return; // its waiter reaps it, and the others wait for the next look
        }
        waitpid(info.si_pid, nullptr, WNOHANG);
    }
}

std::vector<pid_t> EndDescendants(std::chrono::milliseconds patience,
                                  std::span<const pid_t> spared) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + patience;
    const auto unspared = [&] {
        std::vector<pid_t> found = Descendants();
        std::erase_if(found, [&](pid_t pid) {
            return std::find(spared.begin(), spared.end(), pid) != spared.end();
        });
        return found;
    };
    // Asked to end, again for each that appears meanwhile (a program that was starting one).
    std::vector<pid_t> left = unspared();
    while (!left.empty() && Clock::now() < deadline) {
        SignalAll(left, SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        left = unspared();
    }
    // Those still there are killed, also those a dying one started; a killed process may take a
    // moment to go (a SIGKILL waits for a system call to end).
    std::vector<pid_t> killed;
    const auto killDeadline = Clock::now() + patience;
    while (!left.empty() && Clock::now() < killDeadline) {
        SignalAll(left, SIGKILL);
        killed.insert(killed.end(), left.begin(), left.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        left = unspared();
    }
    std::sort(killed.begin(), killed.end());
    killed.erase(std::unique(killed.begin(), killed.end()), killed.end());
    return killed;
}

} // namespace headunit
