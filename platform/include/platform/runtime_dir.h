// The private runtime folder of one simulated head unit: its socket and the lock files of named
// kernel objects live there.
#pragma once

#include <optional>
#include <string>

namespace platform {

inline constexpr const char* kRuntimeVariable = "HEADUNIT_RUNTIME";

// HEADUNIT_RUNTIME when set, else a folder of the user's own below the temporary folder. The
// folder is created with mode 0700 when missing; nothing when it is not a private folder of this
// user (wrong owner, open to others, or a link).
std::optional<std::string> RuntimeDirectory();

} // namespace platform
