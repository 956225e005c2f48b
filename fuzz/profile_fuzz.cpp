// Reads and rewrites an arbitrary profile file: nothing may overrun or leak, whatever the file
// holds.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shared/profile.h"

namespace {

std::string MakeRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "profile-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        abort();
    }
    setenv("HEADUNIT_ROOT", pattern.c_str(), 1);
    return pattern;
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
