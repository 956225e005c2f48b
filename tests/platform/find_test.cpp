/*
 * Checks FindFirstFileW and FindNextFileW against folders built in a TempDeviceRoot. FindInOrder
 * walks a search to its end, checks that it stops with ERROR_NO_MORE_FILES, and closes it; Find
 * sorts that result so the tests can compare it with fixed lists. The tests cover matching that
 * ignores case, the reported attributes, the absence of dot entries, host names the device cannot
 * hold, and the error codes. They also check that a listing kept between searches still shows
 * every change and keeps the order of a fresh read.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

// The names a search reports, in its order, and their attributes when asked for.
std::vector<std::string> FindInOrder(const WCHAR* pattern,
                                     std::vector<DWORD>* attributes = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    // A failed first search yields an empty list and leaves its error for the caller.
    if (h == INVALID_HANDLE_VALUE) {
        return names;
    }
    // The first entry comes from FindFirstFileW, so the body runs before FindNextFileW is first
    // called.
    do {
        names.push_back(platform::Utf16ToUtf8(data.cFileName));
        if (attributes) {
            attributes->push_back(data.dwFileAttributes);
        }
    } while (FindNextFileW(h, &data));
    // The loop ends on any failure of FindNextFileW; this check separates the normal end from
    // other errors.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}

// The names a search reports, sorted.
std::vector<std::string> Find(const WCHAR* pattern, std::vector<DWORD>* attributes = nullptr) {
    std::vector<std::string> names = FindInOrder(pattern, attributes);
    // Sorted by bytes, so upper case comes first, as in "B.Mp3" before "a.mp3".
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Find, PatternsMatchWithoutRegardToCase) {
    TempDeviceRoot root;
    for (const char* name :
         {"x.ts", "x.tsv", "clip.MPEG", "a.mp3", "B.Mp3", "noext", "live.mp3x"}) {
        root.WriteFile(std::string("\\V\\") + name, "");
    }
    // A folder named like a file; "*.MP3" matches it, so folders match patterns just as files do.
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
    // "*.ts" takes "x.ts" but not "x.tsv", "*" and "*.*" both take "noext" despite its missing
    // dot, and "?.mp3" takes only one-character stems.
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
    // Three entries, ".hidden.mp3", "song.mp3" and "Sub", so neither dot entry is among them.
    ASSERT_EQ(names.size(), 3u);
    std::set<std::string> seen(names.begin(), names.end());
    EXPECT_EQ(seen.count("."), 0u);
    EXPECT_EQ(seen.count(".."), 0u);
    WIN32_FIND_DATAW data;
    // A search for an exact name in another case reports the name as stored, with its 5 bytes in
    // nFileSizeLow.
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
        // Written straight through the host path, past the device calls that would refuse such
        // names.
        std::ofstream(root.Host() + "/D/" + name).put('x');
    }
    root.WriteFile("\\D\\ok.mp3", "");
    root.WriteFile("\\D\\bad\xff.mp3", ""); // not UTF-8, yet a name the device can hold
    // Only "ok.mp3" and the name that is not UTF-8 are counted, whatever the pattern.
    for (const WCHAR* pattern : {TEXT("\\D\\*.*"), TEXT("\\D\\*.mp3"), TEXT("\\D\\?*")}) {
        EXPECT_EQ(Find(pattern).size(), 2u) << platform::Utf16ToUtf8(pattern);
    }
    WIN32_FIND_DATAW data;
    // On the host, only "dir\\song.mp3" matches "dir*"; since it is passed over, nothing matches.
    EXPECT_EQ(FindFirstFileW(TEXT("\\D\\dir*"), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Find, ErrorsForMissingFoldersAndNoMatches) {
    TempDeviceRoot root;
    root.MakeDir("\\Empty");
    WIN32_FIND_DATAW data;
    // An empty folder gives ERROR_FILE_NOT_FOUND, while a missing one gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileW(TEXT("\\Empty\\*.*"), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileW(TEXT("\\Missing\\*.*"), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

// A folder's listing is kept between searches (on the file systems that allow it): a change made
// between two searches of the same folder must show in the second one.
TEST(Find, ASecondSearchSeesEveryChangeOfTheFolder) {
    namespace stdfs = std::filesystem;
    using V = std::vector<std::string>;
    const struct {
        const char* change;
        std::function<void(const TempDeviceRoot&)> make;
        V names;
    } cases[] = {
        {"file created", [](auto& root) { root.WriteFile("\\D\\new.mp3", ""); },
         V{"keep.mp3", "new.mp3", "old.mp3"}},
        {"file deleted", [](auto& root) { stdfs::remove(root.HostOf("\\D\\old.mp3")); },
         V{"keep.mp3"}},
        {"renamed within",
         [](auto& root) {
             stdfs::rename(root.HostOf("\\D\\old.mp3"), root.HostOf("\\D\\renamed.mp3"));
         },
         V{"keep.mp3", "renamed.mp3"}},
        {"renamed in",
         [](auto& root) {
             stdfs::rename(root.HostOf("\\Other\\in.mp3"), root.HostOf("\\D\\in.mp3"));
         },
         V{"in.mp3", "keep.mp3", "old.mp3"}},
        {"renamed out",
         [](auto& root) {
             stdfs::rename(root.HostOf("\\D\\old.mp3"), root.HostOf("\\Other\\old.mp3"));
         },
         V{"keep.mp3"}},
        {"folder created", [](auto& root) { root.MakeDir("\\D\\Sub"); },
         V{"Sub", "keep.mp3", "old.mp3"}},
        {"folder replaced",
         [](auto& root) {
             // The folder is moved away and a new one made under the same path; the second search
             // must list the new folder, not the listing of the old one.
             stdfs::rename(root.HostOf("\\D"), root.HostOf("\\Gone"));
             root.WriteFile("\\D\\other.mp3", "");
         },
         V{"other.mp3"}},
    };
    for (const auto& c : cases) {
        TempDeviceRoot root;
        root.WriteFile("\\D\\keep.mp3", "");
        root.WriteFile("\\D\\old.mp3", "");
        root.WriteFile("\\Other\\in.mp3", "");
        // The first search reads the folder, and may keep its listing, before the change; an
        // ASSERT stops the case if even that read is wrong.
        ASSERT_EQ(Find(TEXT("\\D\\*.*")), (V{"keep.mp3", "old.mp3"})) << c.change;
        c.make(root);
        EXPECT_EQ(Find(TEXT("\\D\\*.*")), c.names) << c.change;
    }
}

// Searches repeated without a change report what a fresh read of the folder gives, in its order.
TEST(Find, RepeatedSearchesKeepTheFolderOrder) {
    TempDeviceRoot root;
    for (int i = 0; i < 200; ++i) {
        // Every third index, 0 through 198, is ".mp3": 67 such files among 200.
        root.WriteFile("\\D\\clip" + std::to_string(i) + (i % 3 == 0 ? ".mp3" : ".avi"), "");
    }
    std::vector<std::string> all;
    std::vector<std::string> mp3;
    // The host's own readdir order, minus the dot entries, is the reference for both searches.
    DIR* dir = opendir(root.HostOf("\\D").c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            all.push_back(name);
            if (name.ends_with(".mp3")) {
                mp3.push_back(name);
            }
        }
    }
    closedir(dir);
    // Later rounds may be answered from a kept listing, and must still keep this order; the
    // filtered search must keep it too.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(FindInOrder(TEXT("\\D\\*.*")), all) << round;
        EXPECT_EQ(FindInOrder(TEXT("\\D\\*.MP3")), mp3) << round;
    }
}

} // namespace
