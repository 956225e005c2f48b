// headunit serve: runs the display server with its front end until it is stopped.
#pragma once

#include <string>
#include <vector>

namespace headunit {

// The arguments after "serve"; the process's exit code.
int RunServe(const std::vector<std::string>& arguments);

} // namespace headunit
