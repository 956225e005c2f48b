/*
 * Copies a folder tree into a new destination folder, counting what it copies and what it leaves
 * out in a CopyReport. Level makes each destination folder and walks its source. Entry sends each
 * entry by its own type, without following links: folders recurse, regular files go to File, and
 * everything else is skipped. File copies by data extents so holes stay holes. The walk stops at
 * the first failure, a stop request or a limit on bytes, entries or depth, with report.problem set
 * and whatever was already copied left in place.
 */
#include "headunit/server/folder_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/device_root.h"
#include "platform/unique_fd.h"

namespace headunit {

namespace fs = std::filesystem;

namespace {

using platform::UniqueFd;

constexpr size_t kChunkBytes = 1 << 20;

// Retries EINTR. A write of 0 bytes counts as failure, so a device that accepts nothing cannot
// keep this looping.
bool WriteAll(int fd, const char* bytes, size_t count, off_t at) {
    while (count > 0) {
        const ssize_t n = pwrite(fd, bytes, count, at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        count -= size_t(n);
        at += n;
    }
    return true;
}

// Copies [from, to) of the source at the same place of the destination.
bool CopyRange(int in, int out, off_t from, off_t to, std::vector<char>& buffer) {
    // Reads at most one buffer at a time and writes it at the same offset. A read of 0 before `to`
    // means the file ended early, and that fails the copy.
    while (from < to) {
        const size_t want = size_t(std::min<off_t>(to - from, off_t(buffer.size())));
        const ssize_t got = pread(in, buffer.data(), want, from);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || !WriteAll(out, buffer.data(), size_t(got), from)) {
            return false;
        }
        from += got;
    }
    return true;
}

// Copies a regular file by its data, leaving its holes holes (a sparse file of a gigabyte takes
// no more room in the root than its data), with its permissions. False with errno set.
bool CopyFileData(const fs::path& from, const fs::path& to, const struct stat& info) {
    // The source was seen as a regular file: one swapped for a pipe is refused, never waited for.
    const UniqueFd in(open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat now;
    if (!in.Valid() || fstat(in.Get(), &now) != 0) {
        return false;
    }
    // The size is compared again after opening, because the extent walk below trusts info.st_size
    // as the end.
    if (!S_ISREG(now.st_mode) || now.st_size != info.st_size) {
        errno = EAGAIN; // changed under the copy
        return false;
    }
    // O_EXCL refuses a destination that already exists. The file starts at 0600 and gets the
    // source's mode only once the data is in.
    const UniqueFd out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.Valid()) {
        return false;
    }
    std::vector<char> buffer(size_t(std::min<off_t>(info.st_size, kChunkBytes)) + 1);
    off_t at = 0;
    // Example: a 10 MiB file with data in 0–1 MiB and 9–10 MiB. The first pass copies 0–1 MiB and
    // sets at to 1 MiB. SEEK_DATA then jumps to 9 MiB, and SEEK_HOLE gives the end, 10 MiB. That
    // part is copied and the loop ends, never reading the 8 MiB hole.
    while (at < info.st_size) {
        off_t data = lseek(in.Get(), at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) {
            break; // only a hole is left
        }
        off_t hole = data < 0 ? info.st_size : lseek(in.Get(), data, SEEK_HOLE);
        if (data < 0) {
            data = at; // no SEEK_DATA here: all of it is data
        }
        if (hole < 0) {
            hole = info.st_size;
        }
        if (!CopyRange(in.Get(), out.Get(), data, std::min(hole, info.st_size), buffer)) {
            return false;
        }
        at = hole;
    }
    // ftruncate gives the file its full length, so a trailing hole that was never written still
    // counts toward the size.
    return ftruncate(out.Get(), info.st_size) == 0 && fchmod(out.Get(), info.st_mode & 07777) == 0;
}

// Counts every left-out entry but names only the first kMaxNamedBadNames of them.
void NoteLeftOut(size_t& count, std::vector<std::string>& paths, const fs::path& path) {
    ++count;
    if (paths.size() < kMaxNamedBadNames) {
        paths.push_back(path.string());
    }
}

struct Copy {
    CopyReport& report;
    std::stop_token stop;

    // Counts every entry met so far, folders and left-out ones included. Level checks this against
    // kMaxCopyEntries before each new entry.
    size_t Entries() const {
        return report.files + report.folders + report.skipped + report.badNames + report.tooDeep;
    }

    bool File(const fs::path& from, const fs::path& to) {
        struct stat info;
        // lstat checks again, because the entry may have changed between the listing and now.
        if (lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            ++report.skipped; // gone, or no longer a file
            return true;
        }
        // The budget is checked before copying, so a file that would cross kMaxCopyBytes is not
        // started. Shifting by 30 turns bytes into GiB.
        if (report.bytes + uint64_t(info.st_size) > kMaxCopyBytes) {
            report.problem = "more than " + std::to_string(kMaxCopyBytes >> 30) + " GiB of files";
            return false;
        }
        if (!CopyFileData(from, to, info)) {
            report.problem = "cannot copy " + from.string() + ": " + std::strerror(errno);
            return false;
        }
        report.bytes += uint64_t(info.st_size);
        ++report.files;
        return true;
    }

    // relative: the place of `from` below the copy's source, to name what is left out.
    bool Level(const fs::path& from, const fs::path& to, const fs::path& relative, int depth) {
        std::error_code error;
        // create_directory returns false for a folder that already exists, so each destination
        // folder must be new.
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
            if (stop.stop_requested()) {
                report.problem = "the head unit stopped";
                return false;
            }
            if (Entries() >= kMaxCopyEntries) {
                report.problem = "more than " + std::to_string(kMaxCopyEntries) + " entries";
                return false;
            }
            if (!Entry(*it, to, relative, depth)) {
                return false;
            }
        }
        return true;
    }

    bool Entry(const fs::directory_entry& entry, const fs::path& to, const fs::path& relative,
               int depth) {
        std::error_code error;
        const fs::path name = entry.path().filename();
        // A name that fails the device name check is left out before its type is looked at, so a
        // folder with such a name is not entered.
        if (!platform::IsDeviceFileName(name.native())) {
            NoteLeftOut(report.badNames, report.badNamePaths, relative / name);
            return true;
        }
        // symlink_status does not follow links, so a link to a folder or file falls through to
        // skipped. An error here leaves a status that is neither, and it is skipped too.
        const fs::file_status status = entry.symlink_status(error);
        if (fs::is_directory(status)) {
            // The source is depth 0 and each folder below adds one. A folder past kMaxCopyDepth is
            // noted and left out with everything under it.
            if (depth + 1 > kMaxCopyDepth) {
                NoteLeftOut(report.tooDeep, report.tooDeepPaths, relative / name);
                return true;
            }
            return Level(entry.path(), to / name, relative / name, depth + 1);
        }
        if (fs::is_regular_file(status)) {
            return File(entry.path(), to / name);
        }
        ++report.skipped;
        return true;
    }
};

} // namespace

bool CopyFolder(const std::string& source, const std::string& destination, CopyReport& report,
                std::stop_token stop) {
    // An empty relative path makes every noted path relative to source.
    return Copy{report, std::move(stop)}.Level(source, destination, fs::path(), 0);
}

} // namespace headunit
