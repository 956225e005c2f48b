// The settings program's side of \Programs\Setting.dat: a count byte N, then N pairs of an
// identifier byte and a value byte. Corvina reads it; the settings program writes it.
#pragma once

#include <optional>

#include <windows.h>

namespace siblings {

// The most a well-formed file holds: the count and 255 pairs.
inline constexpr DWORD kDeviceSettingsMaxBytes = 1 + 2 * 255;

// The value of an identifier as Corvina would read it (the last pair with it wins); nothing when
// the file is missing, has an even length (Corvina ignores such a file), or lacks the pair.
std::optional<BYTE> ReadDeviceSetting(BYTE id, LPCWSTR devicePath);

// Makes the file give the identifier this value and keeps the other pairs that Corvina would read.
// Pairs that the count promises but the file lacks are dropped; a file Corvina ignores is replaced.
// False when the file cannot be written, or 255 other pairs leave no room.
bool WriteDeviceSetting(BYTE id, BYTE value, LPCWSTR devicePath);

} // namespace siblings
