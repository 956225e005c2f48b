#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

std::vector<std::string> Find(const WCHAR* pattern, std::vector<DWORD>* attributes = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        names.push_back(platform::Utf16ToUtf8(data.cFileName));
        if (attributes) {
            attributes->push_back(data.dwFileAttributes);
        }
    } while (FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Find, PatternsMatchWithoutRegardToCase) {
    TempDeviceRoot root;
    for (const char* name :
         {"x.ts", "x.tsv", "clip.MPEG", "a.mp3", "B.Mp3", "noext", "live.mp3x"}) {
        root.WriteFile(std::string("\\V\\") + name, "");
    }
    root.MakeDir("\\V\\live.mp3");
    using V = std::vector<std::string>;
    const struct {
        const WCHAR* pattern;
        V names;
    } cases[] = {
        {TEXT("\\V\\*.*"),
         V{"B.Mp3", "a.mp3", "clip.MPEG", "live.mp3", "live.mp3x", "noext", "x.ts", "x.tsv"}},
        {TEXT("\\V\\*"),
         V{"B.Mp3", "a.mp3", "clip.MPEG", "live.mp3", "live.mp3x", "noext", "x.ts", "x.tsv"}},
        {TEXT("\\V\\*.ts"), V{"x.ts"}},
        {TEXT("\\V\\*.mpeg"), V{"clip.MPEG"}},
        {TEXT("\\V\\*.MP3"), V{"B.Mp3", "a.mp3", "live.mp3"}},
        {TEXT("\\v\\?.mp3"), V{"B.Mp3", "a.mp3"}},
        {TEXT("\\V\\x.*"), V{"x.ts", "x.tsv"}},
        {TEXT("\\V\\NOEXT"), V{"noext"}},
        {TEXT("\\V\\*.flac"), V{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Find(c.pattern), c.names) << platform::Utf16ToUtf8(c.pattern);
    }
}

TEST(Find, ReportsAttributesAndNeverDotEntries) {
    TempDeviceRoot root;
    root.WriteFile("\\D\\.hidden.mp3", "");
    root.WriteFile("\\D\\song.mp3", "12345");
    root.MakeDir("\\D\\Sub");
    std::vector<DWORD> attributes;
    const auto names = Find(TEXT("\\D\\*.*"), &attributes);
    ASSERT_EQ(names.size(), 3u);
    std::set<std::string> seen(names.begin(), names.end());
    EXPECT_EQ(seen.count("."), 0u);
    EXPECT_EQ(seen.count(".."), 0u);
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(TEXT("\\D\\SONG.MP3"), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"song.mp3");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_NORMAL));
    FindClose(h);
    h = FindFirstFileW(TEXT("\\D\\.hidden.mp3"), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_HIDDEN));
    FindClose(h);
    h = FindFirstFileW(TEXT("\\D\\sub"), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, DWORD(FILE_ATTRIBUTE_DIRECTORY));
    FindClose(h);
}

// Names a FAT disk could not hold, as an archive unpacked on the host can: listed, "dir\\song.mp3"
// would read as a path into a subfolder, and "x\\..\\..\\Windows\\s.mp3" as one out of the disk.
TEST(Find, HostNamesThatAreNoDeviceNamesArePassedOver) {
    TempDeviceRoot root;
    root.MakeDir("\\D");
    const char* const invalid[] = {
        "dir\\song.mp3", "x\\..\\..\\Windows\\s.mp3",
        "a:b.mp3",       "q?.mp3",
        "star*.mp3",     "pipe|.mp3",
        "lt<.mp3",       "gt>.mp3",
        "quote\".mp3",   "tab\t.mp3",
    };
    for (const char* name : invalid) {
        std::ofstream(root.Host() + "/D/" + name).put('x');
    }
    root.WriteFile("\\D\\ok.mp3", "");
    root.WriteFile("\\D\\bad\xff.mp3", ""); // not UTF-8, yet a name the device can hold
    for (const WCHAR* pattern : {TEXT("\\D\\*.*"), TEXT("\\D\\*.mp3"), TEXT("\\D\\?*")}) {
        EXPECT_EQ(Find(pattern).size(), 2u) << platform::Utf16ToUtf8(pattern);
    }
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(TEXT("\\D\\dir*"), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Find, ErrorsForMissingFoldersAndNoMatches) {
    TempDeviceRoot root;
    root.MakeDir("\\Empty");
    WIN32_FIND_DATAW data;
    EXPECT_EQ(FindFirstFileW(TEXT("\\Empty\\*.*"), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(TEXT("\\Missing\\*.*"), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

} // namespace
