// Whether a player stand-in can "play" a file.
#pragma once

#include <string>

#include <windows.h>

namespace siblings {

enum class Playability {
    Playable,
    CannotPlay, // empty (a file the player cannot decode), missing, or a folder
    DiskGone,   // the disk does not answer: a read error, not a file to mark as failed
};

// An existing file that holds at least one byte plays. An empty file stands for a file the player
// cannot decode; a missing one or a folder cannot be played either. A disk that has gone (the
// error a removed storage card gives, or a device that fails the read) is none of these.
Playability PlayabilityOf(const std::u16string& devicePath);

// True for the errors of a disk that cannot be read any more, as opposed to a file that is not
// there or cannot be opened.
bool IsDiskError(DWORD error);

} // namespace siblings
