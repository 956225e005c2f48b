// Reads and rewrites an arbitrary profile file: nothing may overrun or leak, whatever the file
// holds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shared/profile.h"
#include "temp_device_root.h"

namespace {

// The device root of the whole run, removed when it ends.
std::string MakeRoot() {
    static const testing_support::TempDeviceRoot root;
    return root.Host();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string root = MakeRoot();
    {
        std::ofstream out(root + "/p.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    WCHAR out[PROFILE_VALUE_UNITS];
    ReadProfileString(TEXT("A"), TEXT("key"), TEXT("d"), out, 0, TEXT("\\p.ini"));
    ReadProfileString(TEXT("M4A"), TEXT("title"), TEXT(""), out, 0, TEXT("\\p.ini"));
    WriteProfileString(TEXT("A"), TEXT("key"), TEXT("value"), TEXT("\\p.ini"));
    ReadProfileString(TEXT("A"), TEXT("key"), TEXT("d"), out, 0, TEXT("\\p.ini"));
    return 0;
}
