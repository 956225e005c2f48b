/*
 * Finds the per-user runtime directory: kRuntimeVariable, or else TMPDIR (or /tmp) plus
 * "/headunit-" and the user id. It creates the directory with mode 0700 when it is missing. The
 * path is returned only when lstat shows a real directory, owned by this user and closed to
 * everyone else.
 */
#include "platform/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::optional<std::string> RuntimeDirectory() {
    std::string path;
    if (const char* value = std::getenv(kRuntimeVariable); value != nullptr && *value != 0) {
        path = value;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/headunit-" +
               std::to_string(getuid());
    }
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0) {
        return std::nullopt;
    }
    return path;
}

} // namespace platform
