// Whether a player stand-in can "play" a file.
#pragma once

#include <string>

namespace siblings {

// True for an existing file that holds at least one byte. An empty file stands for a file the
// player cannot decode; a missing one or a folder cannot be played either.
bool IsPlayableFile(const std::u16string& devicePath);

} // namespace siblings
