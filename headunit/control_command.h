// The control subcommands of headunit: pen, keys, MCU, USB disk, screenshot, window list, posts
// of the interface's messages and the power cycle.
#pragma once

#include <string>
#include <vector>

namespace headunit {

// All arguments (the subcommand first); the process's exit code: 0 done, 1 refused by the head
// unit, 2 wrong arguments, 3 no head unit running.
int RunControl(const std::vector<std::string>& arguments);

} // namespace headunit
