// Copies a folder tree: folders and regular files only. Links are left out, as the device file
// system would refuse those that lead out of the root; so are devices, sockets and pipes, and
// names that the device could not hold (a backslash inside a name, from an archive unpacked on the
// host, would read as a path on the device), and folders nested deeper than the copy goes. Files
// are copied by their data: a sparse file stays sparse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

namespace headunit {

struct CopyReport {
    size_t files = 0;
    size_t folders = 0;
    size_t skipped = 0;  // links and special files
    size_t badNames = 0; // entries whose names the device could not hold, with what lies below
    std::vector<std::string> badNamePaths; // the first kMaxNamedBadNames of them, from the source
    size_t tooDeep = 0;                    // folders left out for their depth, with what they hold
    std::vector<std::string> tooDeepPaths; // the first kMaxNamedBadNames of them
    uint64_t bytes = 0;                    // data copied
    std::string problem;                   // why the copy failed
};

inline constexpr size_t kMaxNamedBadNames = 20;

// Bounds of one copy. Folders deeper than kMaxCopyDepth are left out (and named); a folder with
// more entries or more data than the others bound is refused rather than copied for ever.
inline constexpr int kMaxCopyDepth = 64;
inline constexpr size_t kMaxCopyEntries = 500000;
inline constexpr uint64_t kMaxCopyBytes = uint64_t(4) << 30;

// Copies `source` to `destination`, which must not exist yet. A stop request ends it, failed.
bool CopyFolder(const std::string& source, const std::string& destination, CopyReport& report,
                std::stop_token stop = {});

} // namespace headunit
