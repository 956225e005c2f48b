/*
 * Spawns a program by path with standard output and error sent to /dev/null, keeping the parent's
 * environment and standard input.
 */
#include "spawn_quiet.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace testing_support {

pid_t SpawnQuiet(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp, so argv[0] is not searched on PATH; argv is taken by value to
    // hand out mutable pointers.
    const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : 0;
}

} // namespace testing_support
