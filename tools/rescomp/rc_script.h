// A resource script (.rc) for windres with the manifest's resources under the same types, names
// and files, from which the desktop Windows build makes its resource sections: the skin library
// as a PE resource-only DLL and the program's own resources inside its executable.
#pragma once

#include <string>
#include <vector>

#include "manifest.h"

namespace rescomp {

// False with a message when a file's path cannot be written into a script.
bool RcScriptFor(const std::vector<ManifestItem>& items, std::string& script, std::string& error);

} // namespace rescomp
