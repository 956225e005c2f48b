/*
 * Records every entry in a device root, except the folders the programs write and names starting
 * with ".usbdisk", as a map from its path below the root to a one-line description. Differences
 * compares two such maps key by key. The description includes the mode and, for files, size,
 * modification time and a content hash, so a change to any of these shows up.
 */
#include "root_snapshot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace endtoend {

namespace fs = std::filesystem;

namespace {

// The device finds names without regard to case, so a program's \windows is \Windows.
bool ProgramsWriteThere(const std::string& topName) {
    // Compares a lowercased copy, so "USBDisk", "usbdisk" and "USBDISK" are all skipped.
    std::string lower = topName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "usbdisk" || lower == "windows" || lower == "temp" || lower == "programs" ||
           lower.starts_with(".usbdisk");
}

std::string Hash(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    uint64_t hash = 1469598103934665603ull;
    char buffer[4096];
    // A read that comes up short fails but still leaves its bytes in gcount. A 5000-byte file
    // hashes 4096 bytes, then 904, then stops when gcount is 0. A file that cannot be opened
    // yields the starting value.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            hash = (hash ^ uint8_t(buffer[i])) * 1099511628211ull;
        }
    }
    return std::to_string(hash);
}

std::string Describe(const fs::directory_entry& entry) {
    struct stat info {};
    // lstat describes a link itself rather than its target.
    if (lstat(entry.path().c_str(), &info) != 0) {
        return "gone";
    }
    if (S_ISLNK(info.st_mode)) {
        std::error_code error;
        return "link to " + fs::read_symlink(entry.path(), error).string();
    }
    if (S_ISDIR(info.st_mode)) {
        return "folder mode " + std::to_string(info.st_mode & 07777);
    }
    // Nanoseconds are included so that a rewrite within the same second still counts as a change.
    return "file of " + std::to_string(info.st_size) + " bytes, mode " +
           std::to_string(info.st_mode & 07777) + ", modified " +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) +
           ", hash " + Hash(entry.path());
}

} // namespace

RootSnapshot SnapshotOutsideProgramFolders(const std::string& rootHost) {
    RootSnapshot snapshot;
    std::error_code error;
    for (const fs::directory_entry& top : fs::directory_iterator(rootHost, error)) {
        const std::string name = top.path().filename().string();
        if (ProgramsWriteThere(name)) {
            continue;
        }
        snapshot[name] = Describe(top);
        // Links to folders are described but not descended into.
        if (!top.is_directory(error) || top.is_symlink(error)) {
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(top.path(), error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            snapshot[fs::relative(it->path(), rootHost, error).string()] = Describe(*it);
        }
    }
    return snapshot;
}

std::vector<std::string> Differences(const RootSnapshot& before, const RootSnapshot& after) {
    std::vector<std::string> lines;
    for (const auto& [path, was] : before) {
        auto now = after.find(path);
        if (now == after.end()) {
            lines.push_back(path + ": gone (was " + was + ")");
        } else if (now->second != was) {
            lines.push_back(path + ": " + was + " -> " + now->second);
        }
    }
    // Gone and changed paths come first in map order, then new paths.
    for (const auto& [path, is] : after) {
        if (!before.contains(path)) {
            lines.push_back(path + ": new, " + is);
        }
    }
    return lines;
}

} // namespace endtoend
