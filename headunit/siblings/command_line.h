// What the settings and auxiliary-input programs read from the command lines Corvina gives them:
// "Y %d" / "N %d" and "Y" / "N".
#pragma once

#include <optional>
#include <string_view>

namespace siblings {

// "Y" (a disk is present) or "N" (none), alone or followed by a blank; nothing otherwise.
std::optional<bool> DiskPresentFlag(std::u16string_view commandLine);

// The decimal number after "Y " or "N " (an optional minus sign and up to 9 digits, to the end of
// the line); nothing otherwise.
std::optional<int> SettingsArgument(std::u16string_view commandLine);

} // namespace siblings
