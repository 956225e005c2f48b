// FreshRoot: the device root that `serve` makes when none is given, a folder PREFIX-XXXXXX in the
// host's temporary folder, removed when the server ends. A server that cannot clean up (killed
// with SIGKILL, crashed) leaves its root behind; so each root has a lock file beside it,
// PREFIX-XXXXXX.lock, which its server holds (flock) for as long as it lives, and every new fresh
// root first removes the roots of this prefix whose lock nobody holds.
//
// The lock is taken before the folder is made and checked to be still the file of that name, so a
// sweep by another server starting at the same moment never removes a live root: the sweep removes
// a root only while it holds its lock itself, and a root with no lock file is left alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace headunit {

class FreshRoot {
public:
    // Sweeps the stale roots of the prefix in `parent` (the host's temporary folder when empty),
    // then makes a locked fresh one; nothing when none can be made.
    static std::optional<FreshRoot> Make(std::string_view prefix, std::string parent = {});

    FreshRoot(FreshRoot&& other) noexcept;
    FreshRoot& operator=(FreshRoot&& other) noexcept;
    FreshRoot(const FreshRoot&) = delete;
    FreshRoot& operator=(const FreshRoot&) = delete;
    // Removes the root with all it holds, then its lock file.
    ~FreshRoot();

    const std::string& Path() const { return path_; }

    // Removes every root of the prefix in `parent` whose lock file exists and is held by no one;
    // returns how many. Bounded: at most kSweepBound entries of the folder are looked at.
    static int SweepStale(std::string_view prefix, const std::string& parent);
    static constexpr int kSweepBound = 4096;

private:
    FreshRoot(std::string path, platform::UniqueFd lock);
    void Remove();

    std::string path_;
    platform::UniqueFd lock_;
};

} // namespace headunit
