// The skin library as a Windows resource DLL: the resource probe, run under Wine on Halvane.DLL
// of the Windows build and on our platform on our container of the same skin, sees the same
// bitmaps pixel for pixel and the same window shape (region 177, the probe's own, as Corvina's
// are linked into it) byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "temp_device_root.h"
#include "wine_prefix.h"

namespace wine_test {
namespace {

namespace fs = std::filesystem;

// The probe's dump on our platform, with our Halvane.DLL in \Programs.
std::optional<std::string> OurDump() {
    testing_support::TempDeviceRoot root;
    root.MakeDir("\\Temp");
    root.WriteFile("\\Programs\\Halvane.DLL", HostFile(HALVANE_LIBRARY).value_or(""));
    const std::string command = "'" RESOURCE_PROBE "' '\\Programs\\Halvane.DLL'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return HostFile(root.HostOf("\\Temp\\probe.out"));
}

std::optional<std::string> WindowsDump(const WinePrefix& wine) {
    const fs::path c = wine.DriveC();
    fs::create_directories(c / "Temp");
    fs::create_directories(c / "Programs");
    fs::copy_file(HALVANE_WINDOWS_LIBRARY, c / "Programs/Halvane.DLL",
                  fs::copy_options::overwrite_existing);
    const WineRun run = wine.Run(RESOURCE_PROBE_WINDOWS, "\\Programs\\Halvane.DLL");
    EXPECT_EQ(run.code, 0) << run.err;
    return HostFile(c / "Temp/probe.out");
}

// The count of bitmaps that closes the library's part of a dump.
uint32_t LibraryBitmapCount(const std::string& dump) {
    size_t at = 0;
    uint32_t count = 0;
    auto number = [&](size_t offset) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) {
            value = (value << 8) | uint8_t(dump[offset + size_t(i)]);
        }
        return value;
    };
    // Each bitmap: id, width, height, then width * height pixels; the count follows the last.
    while (at + 12 <= dump.size()) {
        const uint32_t id = number(at);
        if (id == count) {
            return count;
        }
        at += 12 + size_t(number(at + 4)) * number(at + 8) * 4;
        ++count;
    }
    return 0;
}

TEST(ResourcesUnderWine, TheSkinLibraryAndTheWindowShapeMatchOurContainer) {
    if (!fs::exists(HALVANE_WINDOWS_LIBRARY) || !fs::exists(RESOURCE_PROBE_WINDOWS)) {
        GTEST_SKIP() << "no Windows build (scripts/test_windows.sh makes one)";
    }
    auto wine = WinePrefix::Make();
    if (!wine) {
        GTEST_SKIP() << "wine is missing or cannot make a prefix";
    }
    const std::optional<std::string> ours = OurDump();
    const std::optional<std::string> windows = WindowsDump(*wine);
    ASSERT_TRUE(ours.has_value());
    ASSERT_TRUE(windows.has_value());
    // Both loaded the skin: a dump of two empty modules would match as well.
    EXPECT_GE(LibraryBitmapCount(*ours), 18u);
    EXPECT_EQ(ours->size(), windows->size());
    const auto [mine, theirs] =
        std::mismatch(ours->begin(), ours->end(), windows->begin(), windows->end());
    EXPECT_TRUE(mine == ours->end() && theirs == windows->end())
        << "the dumps differ from byte " << (mine - ours->begin());
}

} // namespace
} // namespace wine_test
