// A fresh temporary folder for a test, a benchmark or a fuzz target, removed with all it holds
// when it goes.
#pragma once

#include <string_view>

#include "platform/temporary_folder.h"

namespace testing_support {

// A folder PREFIX-XXXXXX (mode 0700) in $TMPDIR, else /tmp; throws when none can be made, which
// fails the test that asked.
platform::TemporaryFolder MakeTempFolder(std::string_view prefix);

} // namespace testing_support
