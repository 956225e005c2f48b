// The USB disk of the simulated head unit: the device root's USBDisk folder, inserted and removed
// on command. An inserted folder is copied in (the device file system refuses links that lead out
// of the root, and a copy keeps what the programs write to the disk away from the user's folder);
// without a folder the last removed disk comes back as it went, with what the programs wrote on
// it, or a demo disk is made. A removed disk waits in ".USBDisk-removed" in the root until the next
// insert without a folder or the next removal. A disk that was in the root before the server knew
// of it is the user's own and is never deleted: when another removed disk needs its place it moves
// on to ".USBDisk-removed-N"; a copy or a demo disk waiting there is deleted then.
//
// The disk may also be a FAT image mounted at USBDisk (fat_image_mount.h): the image is the
// stick, what the programs write goes into it, and nothing is copied or parked. The server
// mounts, unmounts and pulls it in steps of its turns (usb_change.h); this class keeps the mount
// and the image removed last, which an insert without a folder brings back.
#pragma once

#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "headunit/server/fat_image_mount.h"

namespace headunit {

struct UsbResult {
    bool ok = false;
    std::string message;
    std::vector<std::string> notes; // what a successful insert left out, one line each
};

class UsbDisk {
public:
    // rootHost: the device root's host folder.
    explicit UsbDisk(std::string rootHost);

    bool Present() const;
    // sourceDir empty: the moved-aside disk, else a demo disk. A stop request ends a copy,
    // failed. It works on the root's files only, so it may run off the server's thread while no
    // other change of the disk runs.
    UsbResult Insert(const std::string& sourceDir, std::stop_token stop = {});
    UsbResult Remove();

    std::string DiskPath() const;
    std::string ParkedPath() const;

    // Starts mounting a FAT image as the disk (a write-protected stick when readOnly); fusefat's
    // words go to logPath. The disk is in once Image()->Poll() says Mounted.
    UsbResult StartImage(const std::string& image, bool readOnly, const std::string& logPath);
    // The image disk, mounting, mounted or on its way out; null for a folder disk or none.
    FatImageMount* Image() const { return image_.get(); }
    // The image's mount has ended (or never came up): it is forgotten, and an insert without a
    // folder brings it back.
    void ForgetImage();
    // The image removed last, when it was the last disk removed; empty otherwise.
    const std::string& LastImage() const { return lastImage_; }
    bool LastImageReadOnly() const { return lastImageReadOnly_; }

private:
    std::string MarkerPath() const;
    std::string ParkedMarkerPath() const;
    // Makes room in the parked place: deletes a copy or demo disk waiting there, moves the
    // user's own disk on to a free name (in `kept`). False with a reason when it cannot.
    bool ClearParked(std::string& kept, std::string& problem) const;
    bool OursNow() const;
    void MarkOurs(const std::string& origin) const;

    std::string root_;
    std::unique_ptr<FatImageMount> image_;
    std::string lastImage_;
    bool lastImageReadOnly_ = false;
};

} // namespace headunit
