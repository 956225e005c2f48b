// The playlist Corvina writes before each hand-off: 520-byte path records, nothing else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace siblings {

// More records than a FAT folder holds files: the rest of a larger file is not read.
inline constexpr size_t kPlaylistMaxRecords = 65536;

struct Playlist {
    std::vector<std::u16string> paths;

    // Index of the path, compared without regard to case as the platform compares paths; -1 for
    // none.
    int IndexOf(std::u16string_view path) const;
};

// Reads a playlist file by its device path. A missing or unreadable file is an empty list; a short
// final block counts as a record; records that hold no text are passed over.
Playlist ReadPlaylist(LPCWSTR devicePath);

} // namespace siblings
