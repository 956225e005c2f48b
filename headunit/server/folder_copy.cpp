#include "headunit/server/folder_copy.h"

#include <filesystem>
#include <system_error>

#include "platform/device_root.h"

namespace headunit {

namespace fs = std::filesystem;

namespace {

// relative: the place of `from` below the copy's source, to name what is left out.
bool CopyLevel(const fs::path& from, const fs::path& to, const fs::path& relative, int depth,
               CopyReport& report) {
    if (depth > kMaxCopyDepth) {
        report.problem = "folders nested deeper than " + std::to_string(kMaxCopyDepth);
        return false;
    }
    std::error_code error;
    if (!fs::create_directory(to, error) || error) {
        report.problem = "cannot make " + to.string() + ": " + error.message();
        return false;
    }
    ++report.folders;
    fs::directory_iterator it(from, error);
    if (error) {
        report.problem = "cannot read " + from.string() + ": " + error.message();
        return false;
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            report.problem = "cannot read " + from.string() + ": " + error.message();
            return false;
        }
        if (report.files + report.folders + report.skipped + report.badNames >= kMaxCopyEntries) {
            report.problem = "more than " + std::to_string(kMaxCopyEntries) + " entries";
            return false;
        }
        const fs::path name = it->path().filename();
        if (!platform::IsDeviceFileName(name.native())) {
            ++report.badNames;
            if (report.badNamePaths.size() < kMaxNamedBadNames) {
                report.badNamePaths.push_back((relative / name).string());
            }
            continue;
        }
        const fs::file_status status = it->symlink_status(error);
        const fs::path target = to / name;
        if (fs::is_directory(status)) {
            if (!CopyLevel(it->path(), target, relative / name, depth + 1, report)) {
                return false;
            }
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(it->path(), target, error);
            if (error) {
                report.problem = "cannot copy " + it->path().string() + ": " + error.message();
                return false;
            }
            ++report.files;
        } else {
            ++report.skipped;
        }
    }
    return true;
}

} // namespace

bool CopyFolder(const std::string& source, const std::string& destination, CopyReport& report) {
    return CopyLevel(source, destination, fs::path(), 0, report);
}

} // namespace headunit
