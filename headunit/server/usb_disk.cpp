/*
 * Manages the device root's USBDisk folder. A new disk is built whole in ".USBDisk-incoming" (a
 * demo disk or a copy of a folder) and renamed into place, or the parked disk is renamed back.
 * Removal renames the disk to the parked place, and a marker file beside it records that the disk
 * is the server's own, so ClearParked may delete it; a parked user's disk is moved to a numbered
 * place instead. Image disks go through FatImageMount via StartImage and ForgetImage, and Remove
 * refuses them.
 */
#include "headunit/server/usb_disk.h"

#include <unistd.h>

#include <fstream>
#include <filesystem>
#include <system_error>

#include "headunit/server/demo_disk.h"
#include "headunit/server/folder_copy.h"
#include "headunit/server/printable.h"

namespace headunit {

namespace fs = std::filesystem;

namespace {

// Each name is joined to root_; the disk and its markers sit side by side in the root, so the
// markers never show on the disk itself.
constexpr const char* kDiskName = "USBDisk";
constexpr const char* kParkedName = ".USBDisk-removed";
// Names the current disk as the server's own (a copy or a demo disk), so that removing it may
// delete it; without it the disk belongs to the user.
constexpr const char* kMarkerName = ".USBDisk-origin";
// The marker of the disk waiting in the parked place, moved there with it.
constexpr const char* kParkedMarkerName = ".USBDisk-removed-origin";
// Further places for the user's own disks that were removed earlier (".USBDisk-removed-N").
constexpr int kMaxKeptDisks = 1000;
// Incoming is where a disk is built before it appears; outgoing is where a disk to delete is
// renamed so it vanishes at once, even if the deletion is slow.
constexpr const char* kIncomingName = ".USBDisk-incoming";
constexpr const char* kOutgoingName = ".USBDisk-outgoing";

// symlink_status keeps a link to a folder from counting as a folder; on error the status reads as
// not found, giving false.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// Uses symlink_status, so a dangling link still counts as existing.
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// True when `inner` is `outer` or lies below it.
bool Within(const fs::path& inner, const fs::path& outer) {
    // Compares path elements, not characters: inner "/a/b/c" with outer "/a/b" is true, "/a/bc"
    // with "/a/b" is false, and "/a" with "/a/b" is false because inner runs out first.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) {
            return false;
        }
    }
    return true;
}

// What a copy left out, a line each (the names escaped for the log), with a count of the rest.
std::vector<std::string> LeftOut(const CopyReport& report) {
    // Named paths get a line each; the count beyond the named ones is summed up: badNames 12 with
    // 10 paths gives 10 lines plus "left out 2 more names ...".
    std::vector<std::string> notes;
    for (const std::string& path : report.badNamePaths) {
        notes.push_back("left out " + Printable(path) + ": not a name the device can hold");
    }
    if (report.badNames > report.badNamePaths.size()) {
        notes.push_back("left out " + std::to_string(report.badNames - report.badNamePaths.size()) +
                        " more names the device cannot hold");
    }
    for (const std::string& path : report.tooDeepPaths) {
        notes.push_back("left out " + Printable(path) + ": folders nested deeper than " +
                        std::to_string(kMaxCopyDepth));
    }
    if (report.tooDeep > report.tooDeepPaths.size()) {
        notes.push_back("left out " + std::to_string(report.tooDeep - report.tooDeepPaths.size()) +
                        " more folders nested too deep");
    }
    return notes;
}

} // namespace

UsbDisk::UsbDisk(std::string rootHost) : root_(std::move(rootHost)) {}

std::string UsbDisk::DiskPath() const {
    return root_ + "/" + kDiskName;
}
std::string UsbDisk::ParkedPath() const {
    return root_ + "/" + kParkedName;
}
std::string UsbDisk::MarkerPath() const {
    return root_ + "/" + kMarkerName;
}
std::string UsbDisk::ParkedMarkerPath() const {
    return root_ + "/" + kParkedMarkerName;
}

bool UsbDisk::Present() const {
    return Exists(DiskPath());
}

bool UsbDisk::OursNow() const {
    return Exists(MarkerPath());
}

// OursNow checks only that the marker exists; the origin text inside it is for reading by people.
void UsbDisk::MarkOurs(const std::string& origin) const {
    std::ofstream(MarkerPath()) << origin << "\n";
}

// Refuses while either an image or a folder disk is in. Any incoming folder left by an earlier
// failed insert is cleared first.
UsbResult UsbDisk::Insert(const std::string& sourceDir, std::stop_token stop) {
    if (image_ || Present()) {
        return {false, "a USB disk is already inserted; remove it first"};
    }
    std::error_code error;
    const std::string incoming = root_ + "/" + kIncomingName;
    fs::remove_all(incoming, error);

    // Without a folder, the parked disk comes back by rename, with what was written on it. The
    // current marker is dropped, and the parked one is restored only if present, so a user's own
    // disk comes back unmarked.
    if (sourceDir.empty() && IsFolder(ParkedPath())) {
        fs::rename(ParkedPath(), DiskPath(), error);
        if (error) {
            return {false, "cannot bring back the removed disk: " + error.message()};
        }
        // Whose it is comes back with it.
        fs::remove(MarkerPath(), error);
        if (Exists(ParkedMarkerPath())) {
            fs::rename(ParkedMarkerPath(), MarkerPath(), error);
        }
        return {true, "inserted the disk removed before"};
    }

    std::string origin;
    std::vector<std::string> notes;
    if (sourceDir.empty()) {
        if (!MakeDemoDisk(incoming)) {
            fs::remove_all(incoming, error);
            return {false, "cannot make the demo disk in " + root_};
        }
        origin = "demo disk";
    } else {
        // Resolving links and ".." first lets the root check below compare real paths.
        const fs::path source = fs::weakly_canonical(sourceDir, error);
        if (error || !fs::is_directory(source, error)) {
            return {false, "not a folder: " + sourceDir};
        }
        const fs::path root = fs::weakly_canonical(root_, error);
        // Refuses when the device root lies inside the source; otherwise the copy would copy the
        // disk into itself. Source "/home/u" with root "/home/u/dev" is refused.
        if (Within(root, source)) {
            return {false, "the disk folder holds the device root itself: " + sourceDir};
        }
        CopyReport report;
        // A stop request makes CopyFolder fail, and the half-built folder is removed.
        if (!CopyFolder(source.string(), incoming, report, std::move(stop))) {
            fs::remove_all(incoming, error);
            return {false,
                    "cannot copy " + Printable(sourceDir) + ": " + Printable(report.problem)};
        }
        origin = "copy of " + Printable(source.string());
        if (report.skipped > 0) {
            origin += " (" + std::to_string(report.skipped) + " links or special files left out)";
        }
        notes = LeftOut(report);
    }
    // The disk appears whole, never half copied.
    fs::rename(incoming, DiskPath(), error);
    if (error) {
        fs::remove_all(incoming, error);
        return {false, "cannot insert the disk: " + error.message()};
    }
    // Written only after the rename succeeds, so a failed insert leaves no marker.
    MarkOurs(origin);
    return {true, "inserted a " + origin, std::move(notes)};
}

// Three cases: nothing parked (a stale parked marker is removed), a marked server disk (deleted),
// or a user's disk (moved on).
bool UsbDisk::ClearParked(std::string& kept, std::string& problem) const {
    std::error_code error;
    if (!Exists(ParkedPath())) {
        fs::remove(ParkedMarkerPath(), error);
        return true;
    }
    if (Exists(ParkedMarkerPath())) {
        // A copy or a demo disk: out of sight at once, then deleted.
        const std::string outgoing = root_ + "/" + kOutgoingName;
        fs::remove_all(outgoing, error);
        // The rename is the step whose failure is reported; deletion errors after it are ignored.
        fs::rename(ParkedPath(), outgoing, error);
        if (error) {
            problem = "cannot delete the disk removed before: " + error.message();
            return false;
        }
        fs::remove_all(outgoing, error);
        fs::remove(ParkedMarkerPath(), error);
        return true;
    }
    // The first free ".USBDisk-removed-N", with N from 1 to 1000, takes the user's disk; it is
    // never deleted.
    for (int n = 1; n <= kMaxKeptDisks; ++n) {
        const std::string place = ParkedPath() + "-" + std::to_string(n);
        if (Exists(place)) {
            continue;
        }
        fs::rename(ParkedPath(), place, error);
        if (error) {
            problem =
                "cannot move the user's disk on from " + ParkedPath() + ": " + error.message();
            return false;
        }
        kept = place;
        return true;
    }
    problem = "the user's disk in " + ParkedPath() + " has nowhere to go";
    return false;
}

// Refuses while any disk is in. The stick is write-protected when asked, or when access() reports
// the image is not writable for this user.
UsbResult UsbDisk::StartImage(const std::string& image, bool readOnly, const std::string& logPath) {
    if (image_ || Present()) {
        return {false, "a USB disk is already inserted; remove it first"};
    }
    std::error_code error;
    const fs::path source = fs::weakly_canonical(image, error);
    if (error || !fs::is_regular_file(source, error)) {
        return {false, "not an image file: " + image};
    }
    // A write-protected stick: asked for, or an image this user may not write.
    const bool protectedStick = readOnly || access(source.c_str(), W_OK) != 0;
    std::string problem;
    image_ = FatImageMount::Start(source.string(), DiskPath(), protectedStick, logPath, problem);
    if (!image_) {
        return {false, "cannot mount " + source.string() + ": " + problem};
    }
    // A new image disk means no earlier image is the last removed one.
    lastImage_.clear();
    return {true, std::string("mounting ") + source.string() +
                      (protectedStick ? " read-only (a write-protected stick)" : " read-write")};
}

void UsbDisk::ForgetImage() {
    if (!image_) {
        return;
    }
    // A mount that failed is not remembered, so an insert without a folder will not retry it; the
    // previous last image is then kept.
    if (image_->Current() != FatImageMount::State::Failed) {
        lastImage_ = image_->Image();
        lastImageReadOnly_ = image_->ReadOnly();
    }
    image_.reset();
}

// Image disks are refused; they go through the server's turns. The last image is cleared, since a
// folder disk is now the last one removed.
UsbResult UsbDisk::Remove() {
    if (image_) {
        return {false, "the disk is an image: it goes in steps of the server (usb_change.h)"};
    }
    if (!Present()) {
        return {false, "no USB disk is inserted"};
    }
    lastImage_.clear();
    std::string kept;
    std::string problem;
    // Frees the parked place before the disk is renamed into it.
    if (!ClearParked(kept, problem)) {
        return {false, problem};
    }
    // Set aside whole, with what the programs wrote on it, for the next insert without a folder.
    std::error_code error;
    fs::rename(DiskPath(), ParkedPath(), error);
    if (error) {
        return {false, "cannot remove the disk: " + error.message()};
    }
    // The marker sits in the root rather than in the disk, so it is still there after the rename
    // and moves to the parked marker's name.
    if (OursNow()) {
        fs::rename(MarkerPath(), ParkedMarkerPath(), error);
    }
    std::string message = "removed the disk; it waits in " + ParkedPath() + " for the next insert";
    if (!kept.empty()) {
        message += "; the user's disk removed before waits in " + kept;
    }
    return {true, message};
}

} // namespace headunit
