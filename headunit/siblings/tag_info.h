// The tags Veltrix leaves for the audio player in \Windows\m4a.ini (section "M4A").
#pragma once

#include <string>

#include <windows.h>

namespace siblings {

struct TagInfo {
    std::u16string title;
    std::u16string artist;
    std::u16string album;
    std::u16string year;

    bool Empty() const { return title.empty() && artist.empty() && album.empty() && year.empty(); }
};

// Reads the four values; a missing file or key gives an empty value.
TagInfo ReadTagInfo(LPCWSTR devicePath);

} // namespace siblings
