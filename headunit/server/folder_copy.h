// Copies a folder tree: folders and regular files only. Links are left out, as the device file
// system would refuse those that lead out of the root; so are devices, sockets and pipes, and
// names that the device could not hold (a backslash inside a name, from an archive unpacked on the
// host, would read as a path on the device).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace headunit {

struct CopyReport {
    size_t files = 0;
    size_t folders = 0;
    size_t skipped = 0;  // links and special files
    size_t badNames = 0; // entries whose names the device could not hold, with what lies below
    std::vector<std::string> badNamePaths; // the first kMaxNamedBadNames of them, from the source
    std::string problem;                   // why the copy failed
};

inline constexpr size_t kMaxNamedBadNames = 20;

// Bounds of one copy: a disk deeper or larger than this is refused rather than copied for ever.
inline constexpr int kMaxCopyDepth = 64;
inline constexpr size_t kMaxCopyEntries = 500000;

// Copies `source` to `destination`, which must not exist yet.
bool CopyFolder(const std::string& source, const std::string& destination, CopyReport& report);

} // namespace headunit
