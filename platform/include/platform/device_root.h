// The device file system: device paths ("\USBDisk\Music\a.mp3") live below the device root, a
// host folder named by the environment variable HEADUNIT_ROOT.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kDeviceRootVariable = "HEADUNIT_ROOT";

// The canonical host path of the device root, or nothing when HEADUNIT_ROOT is unset or names no
// folder.
std::optional<std::string> DeviceRootHostPath();

// The host path that a device path names, following the device file system's rules (both
// separators, case-insensitive lookup, '..' clamped at the root, links kept inside the root).
// The last component need not exist. Nothing when the path cannot be resolved.
std::optional<std::string> HostPathOf(std::u16string_view devicePath);

// The device path of a host path inside the device root ("\Programs\Corvina.exe"), or nothing when
// the host path lies outside it.
std::optional<std::u16string> DevicePathOf(std::string_view hostPath);

// True when a host file name is one the device could hold as a name: the component check of path
// resolution (no backslash, slash, wildcard, '<', '>', ':', '"', '|', control character or
// broken surrogate). Searches pass over other names, and copies onto the disk leave them out.
bool IsDeviceFileName(std::string_view hostName);

} // namespace platform
