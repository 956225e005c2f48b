/*
 * Checks DeviceSettings::Load against Setting.dat files in a temporary device root. The file holds
 * a count byte followed by identifier/value pairs, and an even-length file is ignored. Each case
 * builds a fresh root and expects a new object to start at all zeros. Load must then set the
 * defaults, 6 for setting 0 and 0 for the rest, before applying the known pairs in order. The
 * second test shows that every load resets to the defaults, including when Setting.dat is a
 * folder.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "corvina/media/device_settings.h"
#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

// setting 0, 1, 2, 4, 6
using Values = std::array<int, 5>;
// Order follows Values: setting 0 defaults to 6, and settings 1, 2, 4 and 6 default to 0.
constexpr Values kDefaults = {6, 0, 0, 0, 0};

Values Of(const DeviceSettings& s) {
    return {s.setting0, s.setting1, s.setting2, s.setting4, s.setting6};
}

// Count 255 is followed by 254 pairs of identifier 1 with values 0 to 253, then pair 255 (6 = 77),
// then pair 256 (4 = 99), which lies past the count. So setting 1 ends at 253, setting 6 at 77,
// and setting 4 stays 0: 1 + 508 + 2 + 2 = 513 bytes.
std::vector<uint8_t> ManyPairs() {
    // 255 pairs of identifier 1, the last one identifier 6 with value 77, then a stray byte pair.
    std::vector<uint8_t> bytes = {255};
    for (int i = 0; i < 254; ++i) {
        bytes.push_back(1);
        bytes.push_back(uint8_t(i));
    }
    bytes.push_back(6);
    bytes.push_back(77);
    bytes.push_back(4);
    bytes.push_back(99);
    return bytes; // 513 bytes, odd
}

struct SettingsCase {
    const char* what;
    std::optional<std::vector<uint8_t>> file; // none: no file
    Values values;
};

TEST(DeviceSettings, LoadTakesTheKnownPairsOfAWellFormedFile) {
    // For example, {9, 4, 9, 6, 8} claims nine pairs but holds two whole ones, so setting 4
    // becomes 9 and setting 6 becomes 8. {200} has no pair at all and leaves the defaults.
    const SettingsCase cases[] = {
        {"no file", std::nullopt, kDefaults},
        {"setting 2 and 4", std::vector<uint8_t>{2, 2, 0, 4, 1}, {6, 0, 0, 1, 0}},
        {"even length is ignored", std::vector<uint8_t>{1, 4, 1, 0}, kDefaults},
        {"a later pair overwrites", std::vector<uint8_t>{2, 4, 7, 4, 3}, {6, 0, 0, 3, 0}},
        {"identifiers 3 and 5 are ignored", std::vector<uint8_t>{2, 5, 9, 3, 9}, kDefaults},
        {"every known identifier",
         std::vector<uint8_t>{5, 0, 1, 1, 2, 2, 3, 4, 4, 6, 255},
         {1, 2, 3, 4, 255}},
        {"a count beyond the pairs: only whole pairs",
         std::vector<uint8_t>{9, 4, 9, 6, 8},
         {6, 0, 0, 9, 8}},
        {"a count with no pairs at all", std::vector<uint8_t>{200}, kDefaults},
        {"pairs beyond the count are not read",
         std::vector<uint8_t>{1, 4, 5, 6, 5},
         {6, 0, 0, 5, 0}},
        {"a file longer than any count", ManyPairs(), {6, 253, 0, 0, 77}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDeviceRoot root;
        root.MakeDir("\\Programs");
        if (c.file) {
            root.WriteFile("\\Programs\\Setting.dat", *c.file);
        }
        DeviceSettings settings;
        // A fresh object is all zeros, so the default 6 for setting 0 must come from Load itself.
        EXPECT_EQ(Of(settings), (Values{0, 0, 0, 0, 0}));
        settings.Load();
        EXPECT_EQ(Of(settings), c.values);
    }
}

TEST(DeviceSettings, EachLoadStartsFromTheDefaults) {
    TempDeviceRoot root;
    root.WriteFile("\\Programs\\Setting.dat", std::vector<uint8_t>{2, 0, 1, 6, 3});
    DeviceSettings settings;
    settings.Load();
    EXPECT_EQ(Of(settings), (Values{1, 0, 0, 0, 3}));
    root.WriteFile("\\Programs\\Setting.dat", std::vector<uint8_t>{1, 2, 1});
    // The second file holds the one pair 2 = 1; setting 0 returns to 6 and setting 6 drops from 3
    // to 0, so nothing is carried over from the first load.
    settings.Load();
    EXPECT_EQ(Of(settings), (Values{6, 0, 1, 0, 0}));
    std::filesystem::remove(root.HostOf("\\Programs\\Setting.dat"));
    // A folder under the file's name cannot be read as settings, and Load still leaves the
    // defaults.
    root.MakeDir("\\Programs\\Setting.dat"); // not a file
    settings.Load();
    EXPECT_EQ(Of(settings), kDefaults);
}

} // namespace
