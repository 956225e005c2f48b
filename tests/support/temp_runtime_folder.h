// A private runtime folder (mode 0700) in a fresh temporary folder for one test: HEADUNIT_RUNTIME
// names it while the object lives, and it is removed afterwards. Its path is short, so that a
// socket in it fits a Unix socket address.
#pragma once

#include <string>

#include "platform/temporary_folder.h"
#include "scoped_env.h"

namespace testing_support {

class TempRuntimeFolder {
public:
    TempRuntimeFolder();

    const std::string& Host() const { return folder_.Path(); }
    // Where the display server of this runtime folder listens.
    std::string Socket() const;

private:
    platform::TemporaryFolder folder_;
    ScopedEnv variable_;
};

} // namespace testing_support
