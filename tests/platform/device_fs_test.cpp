#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <unistd.h>

#include "platform/device_root.h"
#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

std::string ReadAll(const WCHAR* path) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return "<" + std::to_string(GetLastError()) + ">";
    }
    char buffer[64];
    DWORD n = 0;
    ReadFile(h, buffer, sizeof buffer, &n, nullptr);
    CloseHandle(h);
    return std::string(buffer, n);
}

TEST(DeviceFileSystem, NamesAreFoundWithoutRegardToCaseExactNameFirst) {
    TempDeviceRoot root;
    root.WriteFile("\\Music\\Song.mp3", "mixed");
    root.WriteFile("\\Music\\song.mp3", "lower");
    root.WriteFile("\\Music\\Only.MP3", "only");
    const struct {
        const WCHAR* path;
        const char* content;
    } cases[] = {
        {TEXT("\\Music\\Song.mp3"), "mixed"},
        {TEXT("\\Music\\song.mp3"), "lower"},
        {TEXT("\\MUSIC\\only.mp3"), "only"},
        {TEXT("/music/ONLY.mp3"), "only"},
        {TEXT("\\Music/./Only.MP3"), "only"},
        // No exact match: the first of the case-insensitive matches in byte order.
        {TEXT("\\music\\SONG.MP3"), "mixed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAll(c.path), c.content);
    }
    // A new name is created as written, next to names that differ only in case.
    HANDLE h =
        CreateFileW(TEXT("\\Music\\NEW.mp3"), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(root.Exists("\\Music\\NEW.mp3"));
    EXPECT_EQ(
        CreateFileW(TEXT("\\Music\\new.MP3"), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
}

TEST(DeviceFileSystem, NoWayOutOfTheRoot) {
    TempDeviceRoot outside;
    outside.WriteFile("\\secret.txt", "secret");
    TempDeviceRoot root; // HEADUNIT_ROOT now names this one
    root.WriteFile("\\Windows\\a.txt", "inside");
    symlink(outside.HostOf("\\secret.txt").c_str(), root.HostOf("\\link.txt").c_str());
    symlink(outside.Host().c_str(), root.HostOf("\\linkdir").c_str());
    symlink(root.HostOf("\\Windows").c_str(), root.HostOf("\\inner").c_str());

    EXPECT_EQ(ReadAll(TEXT("\\..\\..\\Windows\\a.txt")), "inside") << "'..' stops at the root";
    EXPECT_EQ(ReadAll(TEXT("\\Windows\\..\\..\\Windows\\a.txt")), "inside");
    EXPECT_EQ(ReadAll(TEXT("\\link.txt")), "<5>");
    EXPECT_EQ(ReadAll(TEXT("\\linkdir\\secret.txt")), "<5>");
    EXPECT_EQ(GetFileAttributesW(TEXT("\\linkdir")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ReadAll(TEXT("\\inner\\a.txt")), "inside") << "links that stay inside work";
    // Creating through a link that leads out is refused too.
    EXPECT_EQ(CreateFileW(TEXT("\\linkdir\\new.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(outside.Exists("\\new.txt"));
    EXPECT_FALSE(DeleteFileW(TEXT("\\link.txt")));
    EXPECT_TRUE(outside.Exists("\\secret.txt"));
}

TEST(DeviceFileSystem, OverlongAndInvalidNamesAreRefused) {
    TempDeviceRoot root;
    const std::u16string fits = u"\\" + std::u16string(258, u'a');    // 259 units
    const std::u16string tooLong = u"\\" + std::u16string(259, u'a'); // 260 units
    GetFileAttributesW(fits.c_str());
    EXPECT_NE(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(GetFileAttributesW(tooLong.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
    for (const WCHAR* bad : {TEXT("\\a*b.txt"), TEXT("\\a?.txt"), TEXT("\\a|b"), TEXT("\\a:b")}) {
        EXPECT_EQ(CreateFileW(bad, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    }
}

TEST(DeviceFileSystem, DevicePathsOfHostPaths) {
    TempDeviceRoot root;
    root.WriteFile("\\Programs\\Corvina.exe", "");
    EXPECT_EQ(platform::DevicePathOf(root.HostOf("\\Programs\\Corvina.exe")),
              u"\\Programs\\Corvina.exe");
    EXPECT_EQ(platform::DevicePathOf(root.Host()), u"\\");
    EXPECT_FALSE(platform::DevicePathOf("/").has_value());
}

} // namespace
