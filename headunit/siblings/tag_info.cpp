/*
 * Fills a TagInfo with the title, artist, album and year. Each value is read from the TAGS_SECTION
 * of the profile file at devicePath, with an empty default.
 */
#include "headunit/siblings/tag_info.h"

#include <algorithm>

#include "shared/headunit_interface.h"
#include "shared/profile.h"

namespace siblings {

namespace {

std::u16string ReadTag(LPCWSTR key, LPCWSTR devicePath) {
    WCHAR value[PROFILE_VALUE_UNITS] = {};
    const int length =
        ReadProfileString(TAGS_SECTION, key, TEXT(""), value, PROFILE_VALUE_UNITS, devicePath);
    // The returned length is clamped to the buffer, from 0 up to one less than its size. A
    // negative result such as -1 therefore gives an empty value, and no count can reach past the
    // array.
    return std::u16string(value, size_t(std::clamp(length, 0, PROFILE_VALUE_UNITS - 1)));
}

} // namespace

TagInfo ReadTagInfo(LPCWSTR devicePath) {
    TagInfo tags;
    tags.title = ReadTag(TAGS_KEY_TITLE, devicePath);
    tags.artist = ReadTag(TAGS_KEY_ARTIST, devicePath);
    tags.album = ReadTag(TAGS_KEY_ALBUM, devicePath);
    tags.year = ReadTag(TAGS_KEY_YEAR, devicePath);
    return tags;
}

} // namespace siblings
