// Loads an arbitrary settings file: nothing may overrun, and every field holds a byte value.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "corvina/media/device_settings.h"
#include "temp_device_root.h"

namespace {

// The device root of the whole run, removed when it ends.
std::string MakeRoot() {
    static const testing_support::TempDeviceRoot root;
    root.MakeDir("\\Programs");
    return root.Host();
}

bool IsByte(int value) {
    return value >= 0 && value <= 255;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = MakeRoot();
    {
        std::ofstream out(root + "/Programs/Setting.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    DeviceSettings settings;
    settings.Load();
    if (!IsByte(settings.setting0) || !IsByte(settings.setting1) || !IsByte(settings.setting2) ||
        !IsByte(settings.setting4) || !IsByte(settings.setting6)) {
        abort();
    }
    if (size % 2 == 0 && settings.setting0 != 6) {
        abort(); // a file of even length is ignored as a whole
    }
    return 0;
}
