/*
 * Reads the playlist file as consecutive fixed-size path records into a list of strings, and finds
 * a path in that list without regard to case.
 */
#include "headunit/siblings/playlist.h"

#include <array>

#include "headunit/siblings/path_record.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace siblings {

int Playlist::IndexOf(std::u16string_view path) const {
    for (size_t i = 0; i < paths.size(); ++i) {
        if (platform::EqualsFolded(paths[i], path)) {
            return int(i);
        }
    }
    return -1;
}

Playlist ReadPlaylist(LPCWSTR devicePath) {
    Playlist list;
    HANDLE file = CreateFileW(devicePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return list;
    }
    std::array<BYTE, PATH_RECORD_BYTES> record{};
    for (size_t n = 0; n < kPlaylistMaxRecords; ++n) {
        DWORD read = 0;
        // A failed read or the end of the file ends the list, and the records already read are
        // kept.
        if (!ReadFile(file, record.data(), DWORD(record.size()), &read, nullptr) || read == 0) {
            break;
        }
        std::u16string path = PathInRecord(std::span<const BYTE>(record.data(), read));
        if (!path.empty()) {
            list.paths.push_back(std::move(path));
        }
        // A short read is taken as the file's last block; it is decoded above, and the loop stops
        // here.
        if (read < record.size()) {
            break;
        }
    }
    CloseHandle(file);
    return list;
}

} // namespace siblings
