/*
 * Writes a player's last file, and MiniMode 1, into the kind's section of the last-info profile
 * file, one write per key.
 */
#include "headunit/siblings/last_file.h"

#include "shared/headunit_interface.h"
#include "shared/profile.h"

namespace siblings {

void KeepLastFile(LPCWSTR section, const std::u16string& path) {
    WriteProfileString(section, LAST_INFO_KEY_FILE, path.c_str(), FILE_LAST_INFO);
    WriteProfileString(section, LAST_INFO_KEY_MINI_MODE, TEXT("1"), FILE_LAST_INFO);
}

} // namespace siblings
