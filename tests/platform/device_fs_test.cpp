/*
 * Exercises the emulated Windows file API over a host folder that TempDeviceRoot provides as the
 * device root. It covers name lookup that ignores case, confinement of paths and links to the
 * root, and refusal of links inside \USBDisk and of non-regular files. It also covers limits on
 * name length and characters, and the mapping of host paths back to device paths. Links and pipes
 * are made with host calls on HostOf paths. Every check goes through CreateFileW, DeleteFileW,
 * _wfopen, GetFileAttributesW or the find functions, so the tests see only what device code would
 * see.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/device_root.h"
#include "platform/unicode.h"
#include "platform/unique_fd.h"
#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

// Returns at most 64 bytes of the file, or the GetLastError code in angle brackets when the open
// fails, so one comparison checks either the content or the exact failure.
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
    // Song.mp3 and song.mp3 differ only in case, which the host allows. An exact name picks its
    // own file; a name matching neither exactly picks Song.mp3, since capitals sort before
    // lowercase in byte order.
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
    // The case-folded lookup finds NEW.mp3, so CREATE_NEW fails with ERROR_FILE_EXISTS instead of
    // making a second name.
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
    // Three links: one to a file outside the root, one to a folder outside, and one to a folder
    // inside; only the last may be followed.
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
    // Deleting the outward link is refused as well, and the file it names is untouched.
    EXPECT_FALSE(DeleteFileW(TEXT("\\link.txt")));
    EXPECT_TRUE(outside.Exists("\\secret.txt"));
}

std::vector<std::string> Names(const WCHAR* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(pattern, &data);
    for (bool more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileW(h, &data)) {
        names.push_back(platform::Utf16ToUtf8(data.cFileName));
    }
    if (h != INVALID_HANDLE_VALUE) {
        FindClose(h);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A FAT disk holds no links: inside \USBDisk none is followed, by a search, an open, a delete or
// on the way through a folder, so no name on the disk reaches a file elsewhere in the root (a link
// beside \USBDisk still leads where it may).
TEST(DeviceFileSystem, NoLinkIsFollowedInsideTheDisk) {
    TempDeviceRoot root;
    root.WriteFile("\\Windows\\Fail.lst", "keep");
    root.WriteFile("\\USBDisk\\Music\\a.m4a", "song");
    // Relative targets keep every link inside the root, so the refusals below come from the rule
    // for the disk alone, not from the check on leaving the root.
    symlink("../Windows", root.HostOf("\\USBDisk\\link").c_str());
    symlink(".", root.HostOf("\\USBDisk\\Music\\self").c_str());
    symlink("../Windows/Fail.lst", root.HostOf("\\USBDisk\\song.m4a").c_str());

    // A link used as a folder on the way fails as a missing path, and a link used as the file
    // itself can be neither deleted, read nor overwritten.
    EXPECT_FALSE(DeleteFileW(TEXT("\\USBDisk\\link\\Fail.lst")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(DeleteFileW(TEXT("\\USBDisk\\song.m4a")));
    EXPECT_TRUE(root.Exists("\\Windows\\Fail.lst")) << "nothing outside the disk is deleted";
    EXPECT_EQ(ReadAll(TEXT("\\USBDisk\\song.m4a")), "<2>");
    EXPECT_EQ(ReadAll(TEXT("\\USBDisk\\Music\\self\\a.m4a")), "<3>");
    EXPECT_EQ(GetFileAttributesW(TEXT("\\usbdisk\\LINK")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(CreateFileW(TEXT("\\USBDisk\\song.m4a"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(_wfopen(TEXT("\\USBDisk\\link\\Fail.lst"), TEXT("rb")), nullptr);
    // Searches pass over links altogether, so only the real folder and file appear.
    EXPECT_EQ(Names(TEXT("\\USBDisk\\*.*")), std::vector<std::string>{"Music"});
    EXPECT_EQ(Names(TEXT("\\USBDisk\\Music\\*")), std::vector<std::string>{"a.m4a"});
    EXPECT_EQ(ReadAll(TEXT("\\Windows\\Fail.lst")), "keep");
}

// Only regular files are files of the device: a pipe (or a socket or device) is refused at once
// by every open, without waiting for a peer, and searches pass over it. A writer holds each pipe
// open, so that a wrong open would succeed rather than wait.
TEST(DeviceFileSystem, SpecialFilesAreNeitherOpenedNorListed) {
    TempDeviceRoot root;
    root.WriteFile("\\USBDisk\\a.m4a", "song");
    root.MakeDir("\\Windows");
    std::vector<platform::UniqueFd> writers;
    for (const char* name : {"\\USBDisk\\song.m4a", "\\USBDisk\\Fail.lst", "\\Windows\\Temp.txt"}) {
        ASSERT_EQ(mkfifo(root.HostOf(name).c_str(), 0644), 0) << name;
        writers.emplace_back(open(root.HostOf(name).c_str(), O_RDWR | O_CLOEXEC));
    }
    const struct {
        const WCHAR* path;
        DWORD access;
        DWORD disposition;
    } opens[] = {
        {TEXT("\\USBDisk\\song.m4a"), GENERIC_READ, OPEN_EXISTING},
        {TEXT("\\USBDisk\\Fail.lst"), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
        {TEXT("\\Windows\\Temp.txt"), GENERIC_WRITE, OPEN_EXISTING},
        {TEXT("\\Windows\\Temp.txt"), GENERIC_WRITE, CREATE_ALWAYS},
    };
    for (const auto& o : opens) {
        const std::string what = platform::Utf16ToUtf8(o.path);
        EXPECT_EQ(CreateFileW(o.path, o.access, 0, nullptr, o.disposition, 0, nullptr),
                  INVALID_HANDLE_VALUE)
            << what;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << what;
    }
    // The C runtime open reports the same refusal through errno as EACCES, for reading, writing
    // and appending alike.
    for (const WCHAR* mode : {TEXT("rb"), TEXT("wb"), TEXT("ab")}) {
        errno = 0;
        EXPECT_EQ(_wfopen(TEXT("\\USBDisk\\Fail.lst"), mode), nullptr);
        EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(Names(TEXT("\\USBDisk\\*.*")), std::vector<std::string>{"a.m4a"});
    // Temp.txt is a pipe and the only entry in \Windows, so the search finds nothing.
    EXPECT_EQ(Names(TEXT("\\Windows\\*")), std::vector<std::string>{});

    // A regular file still opens, and its descriptor waits as a file's does.
    FILE* song = _wfopen(TEXT("\\USBDisk\\a.m4a"), TEXT("rb"));
    ASSERT_NE(song, nullptr);
    // A regular file's descriptor must not carry O_NONBLOCK, so refusing pipes leaves ordinary
    // reads blocking as usual.
    EXPECT_EQ(fcntl(fileno(song), F_GETFL) & O_NONBLOCK, 0);
    std::fclose(song);
    EXPECT_EQ(ReadAll(TEXT("\\USBDisk\\a.m4a")), "song");
}

TEST(DeviceFileSystem, OverlongAndInvalidNamesAreRefused) {
    TempDeviceRoot root;
    const std::u16string fits = u"\\" + std::u16string(258, u'a');    // 259 units
    const std::u16string tooLong = u"\\" + std::u16string(259, u'a'); // 260 units
    // The 259-unit name may fail for other reasons, such as not existing; only the length error
    // must not appear.
    GetFileAttributesW(fits.c_str());
    EXPECT_NE(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(GetFileAttributesW(tooLong.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
    // Each of *, ?, | and : makes a name invalid for creation.
    for (const WCHAR* bad : {TEXT("\\a*b.txt"), TEXT("\\a?.txt"), TEXT("\\a|b"), TEXT("\\a:b")}) {
        EXPECT_EQ(CreateFileW(bad, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    }
}

TEST(DeviceFileSystem, DevicePathsOfHostPaths) {
    TempDeviceRoot root;
    root.WriteFile("\\Programs\\Corvina.exe", "");
    // A host path inside the root maps to its device path with backslashes, the root itself to a
    // lone backslash, and a path outside the root has no device path.
    EXPECT_EQ(platform::DevicePathOf(root.HostOf("\\Programs\\Corvina.exe")),
              u"\\Programs\\Corvina.exe");
    EXPECT_EQ(platform::DevicePathOf(root.Host()), u"\\");
    EXPECT_FALSE(platform::DevicePathOf("/").has_value());
}

} // namespace
