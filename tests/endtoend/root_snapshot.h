// What lies in a device root outside the folders that the head unit's programs write (\USBDisk,
// \Windows, \Temp, \Programs) and the server's own names beside the disk (.USBDisk-...): every
// folder, link and file with its size, modification time and a hash of its bytes. Two snapshots
// that differ name what a program touched where it had no business.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace endtoend {

using RootSnapshot = std::map<std::string, std::string>; // path below the root -> what it is

RootSnapshot SnapshotOutsideProgramFolders(const std::string& rootHost);

// One line per path that came, went or changed.
std::vector<std::string> Differences(const RootSnapshot& before, const RootSnapshot& after);

} // namespace endtoend
