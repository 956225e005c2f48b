// The last played file, kept as the head unit's players keep it: \Programs\LastInfo.ini, one
// section per kind, so that Corvina can restore it after a power cycle. Corvina only reads it.
#pragma once

#include <string>

#include <windows.h>

namespace siblings {

// The file a player now plays: FileName in the kind's section, and MiniMode 1, since the stand-ins
// always play in the small view behind Corvina's opening.
void KeepLastFile(LPCWSTR section, const std::u16string& path);

} // namespace siblings
