// Loads an arbitrary Fail.lst and purges with an arbitrary index: nothing may overrun or leak, and
// the purge must never delete a file outside the USB disk, whatever the index names.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "corvina/media/fail_list.h"
#include "temp_device_root.h"

namespace {

namespace stdfs = std::filesystem;

// The device root of the whole run, removed when it ends.
std::string MakeRoot() {
    static const testing_support::TempDeviceRoot root;
    root.MakeDir("\\USBDisk\\A");
    root.MakeDir("\\Windows");
    return root.Host();
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = MakeRoot();
    const std::string guarded = root + "/Windows/Fail.lst";
    Write(guarded, reinterpret_cast<const uint8_t*>("keep"), 4);
    Write(root + "/USBDisk/A/Fail.lst", data, size);
    Write(root + "/USBDisk/FailList.lst", data, size);

    FailList list;
    list.Load(TEXT("\\USBDisk\\A"));
    list.Contains(TEXT("\\USBDisk\\A\\x.mp3"));
    PurgeFailLists();
    if (!stdfs::exists(guarded)) {
        abort(); // the purge left the USB disk
    }
    return 0;
}
