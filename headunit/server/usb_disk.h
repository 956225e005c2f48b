// The USB disk of the simulated head unit: the device root's USBDisk folder, inserted and removed
// on command. An inserted folder is copied in (the device file system refuses links that lead out
// of the root, and a copy keeps what the programs write to the disk away from the user's folder);
// without a folder the last removed disk comes back, or a demo disk is made. A disk that was in
// the root before the server knew of it is the user's own: removing it moves it aside (to
// ".USBDisk-removed" in the root), never deletes it; copies and demo disks are deleted.
#pragma once

#include <string>
#include <vector>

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
    // sourceDir empty: the moved-aside disk, else a demo disk.
    UsbResult Insert(const std::string& sourceDir);
    UsbResult Remove();

    std::string DiskPath() const;
    std::string ParkedPath() const;

private:
    std::string MarkerPath() const;
    bool OursNow() const;
    void MarkOurs(const std::string& origin) const;

    std::string root_;
};

} // namespace headunit
