// Starting a program of the build whose output would only mix with a benchmark's report.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_support {

// Starts argv[0] (a path) with argv, its output and errors going to /dev/null; its pid, or 0 when
// it could not be started.
pid_t SpawnQuiet(std::vector<std::string> argv);

} // namespace testing_support
