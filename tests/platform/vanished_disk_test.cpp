// A disk that vanishes under the programs, as a pulled stick does: its errors map to the error a
// removed storage card gives, never to "not found" or success, and no call waits on it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/src/device_fs.h"
#include "fat_image.h"
#include "headunit/server/fat_image_mount.h"
#include "temp_device_root.h"

namespace {

using testing_support::FatImageFile;
using testing_support::TempDeviceRoot;

// Each row gives an errno, the Win32 error it must map to, and whether it counts as a vanished
// disk. Only the first four rows are vanished-disk errors, and all four map to
// ERROR_DEVICE_REMOVED.
TEST(VanishedDisk, ErrnoMapsToTheRemovedCardsErrorAndOthersKeepTheirs) {
    const struct {
        int error;
        DWORD expected;
        bool vanished;
    } cases[] = {
        // The disk's driver ended (a FUSE disk pulled), its device went, it stopped answering.
        {ENOTCONN, ERROR_DEVICE_REMOVED, true},
        {ECONNABORTED, ERROR_DEVICE_REMOVED, true}, // a call under way as the driver ended
        {ENODEV, ERROR_DEVICE_REMOVED, true},
        {EIO, ERROR_DEVICE_REMOVED, true},
        // What a present disk says keeps its own code.
        {ENOENT, ERROR_FILE_NOT_FOUND, false},
        {ENOTDIR, ERROR_PATH_NOT_FOUND, false},
        {EACCES, ERROR_ACCESS_DENIED, false},
        {EROFS, ERROR_ACCESS_DENIED, false},
        {EEXIST, ERROR_FILE_EXISTS, false},
        {ENOSPC, ERROR_DISK_FULL, false},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE, false},
        {EBUSY, ERROR_BUSY, false},
    };
    // Both mappings are checked for every row, so a code cannot be counted as vanished while
    // keeping its own Win32 error, or the other way round.
    for (const auto& c : cases) {
        EXPECT_EQ(platform::fs::ErrorFromErrno(c.error), c.expected) << "errno " << c.error;
        EXPECT_EQ(platform::fs::IsVanishedDiskError(c.error), c.vanished) << "errno " << c.error;
    }
}

// A FAT image mounted as \USBDisk with a song and a folder, and handles and a search the program
// opened before the stick goes.
class VanishedDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_FAT_IMAGES();
        std::string problem;
        // When creation fails, problem holds the reason, which the assertion prints.
        image_ = FatImageFile::Make(32, 40, problem);
        ASSERT_TRUE(image_) << problem;
        // Larger than the host's read-ahead, so that most of it is not in any cache.
        song_ = std::string(512 * 1024, 'a');
        // At 512 KiB, the offset read later at 300 KiB lies far beyond the first 4096 bytes the
        // test reads before the pull.
        ASSERT_TRUE(image_->Add("Music/Song.m4a", song_, problem)) << problem;
        ASSERT_TRUE(image_->Add("Music/Other.m4a", "other", problem)) << problem;
        // Mounting at the root's host folder USBDisk is what makes the device path \USBDisk reach
        // the image. The log is kept beside the image.
        mount_ = headunit::FatImageMount::Start(image_->Path(), root_.Host() + "/USBDisk", false,
                                                image_->Folder() + "/fusefat.log", problem);
        ASSERT_TRUE(mount_) << problem;
        // Waits up to 10 seconds for the mount, so no test touches \USBDisk before it answers.
        ASSERT_TRUE(mount_->WaitMounted(std::chrono::seconds(10))) << mount_->Problem();
    }

    void TearDown() override {
        // The mount object is released before the check that nothing stays mounted below the root,
        // and root_ is destroyed only after TearDown.
        mount_.reset();
        EXPECT_TRUE(testing_support::UnmountAllBelow(root_.Host()));
    }

    // Declared first, so it is destroyed after the image and the mount.
    TempDeviceRoot root_;
    std::optional<FatImageFile> image_;
    std::string song_;
    std::unique_ptr<headunit::FatImageMount> mount_;
};

TEST_F(VanishedDiskTest, EveryCallFailsWithTheRemovedCardsErrorAndHandlesStillClose) {
    // The mixed-case path shows that names on the mounted disk are matched without regard to case.
    HANDLE song = CreateFileW(TEXT("\\USBDisk\\music\\SONG.M4A"), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(song, INVALID_HANDLE_VALUE) << GetLastError();
    char bytes[4096];
    DWORD got = 0;
    // This full read before the pull proves the handle works, and it leaves these bytes in the
    // host's cache.
    ASSERT_TRUE(ReadFile(song, bytes, sizeof bytes, &got, nullptr));
    ASSERT_EQ(got, sizeof bytes);
    HANDLE written =
        CreateFileW(TEXT("\\USBDisk\\Fail.lst"), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(written, INVALID_HANDLE_VALUE) << GetLastError();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(TEXT("\\USBDisk\\Music\\*.*"), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << GetLastError();

    // Removes the disk under the three open handles.
    mount_->Pull();

    struct Call {
        const char* what;
        // Returns true when the call failed. Each entry uses only the handles it needs.
        bool (*failed)(HANDLE song, HANDLE written, HANDLE search);
    };
    const Call calls[] = {
        {"ReadFile of bytes read before (the host still caches them)",
         [](HANDLE s, HANDLE, HANDLE) {
             char b[16];
             // n starts at 99, so the check shows that a failed ReadFile still reset the count to
             // 0.
             DWORD n = 99;
             SetFilePointer(s, 0, nullptr, FILE_BEGIN);
             return !ReadFile(s, b, sizeof b, &n, nullptr) && n == 0;
         }},
        {"ReadFile further on",
         [](HANDLE s, HANDLE, HANDLE) {
             char b[4096];
             DWORD n = 99;
             SetFilePointer(s, 300 * 1024, nullptr, FILE_BEGIN);
             return !ReadFile(s, b, sizeof b, &n, nullptr) && n == 0;
         }},
        {"GetFileSize", [](HANDLE s, HANDLE, HANDLE) { return GetFileSize(s, nullptr) == ~0u; }},
        {"WriteFile",
         [](HANDLE, HANDLE w, HANDLE) {
             DWORD n = 0;
             return !WriteFile(w, "record", 6, &n, nullptr);
         }},
        {"FindNextFileW",
         [](HANDLE, HANDLE, HANDLE f) {
             WIN32_FIND_DATAW d;
             // Called twice, so the second call must keep failing too.
             return !FindNextFileW(f, &d) && !FindNextFileW(f, &d);
         }},
        {"GetFileAttributesW of the disk",
         [](HANDLE, HANDLE, HANDLE) {
             return GetFileAttributesW(TEXT("\\USBDisk")) == INVALID_FILE_ATTRIBUTES;
         }},
        {"GetFileAttributesW of a file",
         [](HANDLE, HANDLE, HANDLE) {
             return GetFileAttributesW(TEXT("\\USBDisk\\Music\\Other.m4a")) ==
                    INVALID_FILE_ATTRIBUTES;
         }},
        {"CreateFileW of an existing file",
         [](HANDLE, HANDLE, HANDLE) {
             return CreateFileW(TEXT("\\USBDisk\\Music\\Other.m4a"), GENERIC_READ, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr) == INVALID_HANDLE_VALUE;
         }},
        {"CreateFileW of a new file",
         [](HANDLE, HANDLE, HANDLE) {
             return CreateFileW(TEXT("\\USBDisk\\Temp.txt"), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                0, nullptr) == INVALID_HANDLE_VALUE;
         }},
        {"FindFirstFileW",
         [](HANDLE, HANDLE, HANDLE) {
             WIN32_FIND_DATAW d;
             return FindFirstFileW(TEXT("\\USBDisk\\*.*"), &d) == INVALID_HANDLE_VALUE;
         }},
        {"DeleteFileW",
         [](HANDLE, HANDLE, HANDLE) { return !DeleteFileW(TEXT("\\USBDisk\\Music\\Other.m4a")); }},
    };
    for (const Call& call : calls) {
        // Clearing the last error first means a call that fails without setting it cannot pass on
        // a code left by the previous entry.
        SetLastError(ERROR_SUCCESS);
        EXPECT_TRUE(call.failed(song, written, search)) << call.what;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_DEVICE_REMOVED)) << call.what;
    }
    errno = 0;
    EXPECT_EQ(_wfopen(TEXT("\\USBDisk\\Music\\Other.m4a"), TEXT("rb")), nullptr);
    // The C runtime path reports the same loss through errno as ENODEV.
    EXPECT_EQ(errno, ENODEV);
    // The handles are the program's to release, disk or no disk.
    EXPECT_TRUE(CloseHandle(song));
    EXPECT_TRUE(CloseHandle(written));
    // Each handle must still close with success even though its disk is gone.
    EXPECT_TRUE(FindClose(search));
}

TEST_F(VanishedDiskTest, AFolderThatIsNotThereIsStillNotFoundWhileTheDiskAnswers) {
    // The mapping reaches only a disk that has gone: a present disk's missing names stay missing.
    EXPECT_EQ(GetFileAttributesW(TEXT("\\USBDisk\\Nothing\\Here.m4a")), INVALID_FILE_ATTRIBUTES);
    // A missing folder on a disk that still answers gives ERROR_PATH_NOT_FOUND, not the
    // removed-card error.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\USBDisk\\Music\\None.m4a")), INVALID_FILE_ATTRIBUTES);
    // A missing file in an existing folder gives ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    HANDLE song = CreateFileW(TEXT("\\USBDisk\\Music\\Song.m4a"), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(song, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(song, nullptr), DWORD(song_.size()));
    std::string read(song_.size(), '\0');
    DWORD got = 0;
    // One call reads the whole 512 KiB and must match the song byte for byte.
    EXPECT_TRUE(ReadFile(song, read.data(), DWORD(read.size()), &got, nullptr));
    EXPECT_EQ(read, song_);
    CloseHandle(song);
}

} // namespace
