/*
 * Checks the Windows file calls against a TempDeviceRoot, with device paths such as "\\f.txt"
 * standing for files under a host folder. Each test drives CreateFileW, ReadFile, WriteFile,
 * SetFilePointer, DeleteFileW or the folder calls, then checks the returned handle or flag
 * together with GetLastError. Bytes then reads the host file back through the root to show what
 * reached disk. Case tables pair a disposition or share mode with its expected outcome, and one
 * test races threads to check that each open learns for itself whether it created the file.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <barrier>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/device_root.h"
#include "scoped_env.h"
#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

// Gives the contents as a string, or "<missing>" when ReadFile of the root returns nothing, so one
// string column of a case table can expect either contents or absence.
std::string Bytes(const TempDeviceRoot& root, std::string_view path) {
    auto bytes = root.ReadFile(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

// Fixes the security attributes, flags and template so that the cases vary only the access, the
// share mode and the disposition.
HANDLE Open(const WCHAR* path, DWORD access, DWORD share, DWORD disposition) {
    return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(Files, CreationDispositions) {
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;       // GetLastError after the call
        const char* after; // file contents afterwards
    };
    // CREATE_ALWAYS on an existing file opens it, cuts "old" to "" and still sets
    // ERROR_ALREADY_EXISTS, while OPEN_ALWAYS sets the same error but keeps "old"; a failed open
    // leaves the file as it was, or missing.
    const Case cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "<missing>"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const auto& c : cases) {
        // A fresh root for each case, so a file made by one case cannot decide the "exists" column
        // of the next.
        TempDeviceRoot root;
        if (c.exists) {
            root.WriteFile("\\f.txt", "old");
        }
        // Seeded with a value no call sets, so a successful open that leaves the error untouched
        // shows 12345 instead of passing on a leftover ERROR_SUCCESS.
        SetLastError(12345);
        HANDLE h = Open(TEXT("\\f.txt"), GENERIC_WRITE, 0, c.disposition);
        // Taken at once, before the trace and the expectations run code of their own that could
        // overwrite it.
        const DWORD error = GetLastError();
        SCOPED_TRACE(testing::Message()
                     << "disposition " << c.disposition << " exists " << c.exists);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(error, c.error);
        if (h != INVALID_HANDLE_VALUE) {
            // Closed in every case that opened, since share mode 0 keeps the file to this one
            // handle until it is closed.
            EXPECT_TRUE(CloseHandle(h));
        }
        EXPECT_EQ(Bytes(root, "\\f.txt"), c.after);
    }
}

// Writers that race for one name: whichever open creates the file says so, and every other open
// learns from its own open that the file was there. A check before the open would let a loser of
// CREATE_NEW open the winner's file and report success.
TEST(Files, RacingCreatorsEachLearnWhetherTheirOwnOpenMadeTheFile) {
    struct Case {
        DWORD disposition;
        DWORD loserError; // GetLastError of every open but the one that created the file
        // Whether an open that did not create the file still gets a handle: false only for
        // CREATE_NEW.
        bool losersOpen;
    };
    const Case cases[] = {
        {CREATE_NEW, ERROR_FILE_EXISTS, false},
        {OPEN_ALWAYS, ERROR_ALREADY_EXISTS, true},
        {CREATE_ALWAYS, ERROR_ALREADY_EXISTS, true},
    };
    // Four threads over 300 rounds give 1200 opens for each disposition, enough repetitions for
    // the opens to meet inside the window where the file is being created.
    constexpr int kWriters = 4;
    constexpr int kRounds = 300;
    // Full sharing, so the losing opens never fail on a sharing violation and only the creation
    // outcome is measured.
    const DWORD everyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    TempDeviceRoot root;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition);
        int creators = 0, wrongLosers = 0, badRounds = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Built anew each round; arrive_and_wait holds every writer until all four have
            // arrived, so the opens start together.
            std::barrier start(kWriters);
            // Each thread writes only its own slot, and the join below makes those writes visible
            // to the checks that follow.
            HANDLE handles[kWriters];
            DWORD errors[kWriters];
            std::vector<std::thread> writers;
            for (int w = 0; w < kWriters; ++w) {
                writers.emplace_back([&, w] {
                    start.arrive_and_wait();
                    handles[w] = Open(TEXT("\\race.txt"), GENERIC_WRITE, everyShare, c.disposition);
                    // Read on the writer's own thread, since the last error is kept for each
                    // thread.
                    errors[w] = GetLastError();
                });
            }
            int roundCreators = 0;
            for (int w = 0; w < kWriters; ++w) {
                writers[size_t(w)].join();
            }
            for (int w = 0; w < kWriters; ++w) {
                const bool opened = handles[w] != INVALID_HANDLE_VALUE;
                // A creator is an open that succeeded with ERROR_SUCCESS. Under CREATE_NEW, a
                // loser with INVALID_HANDLE_VALUE and ERROR_FILE_EXISTS is as expected, while a
                // loser that opened and reported success counts as a second creator and spoils the
                // round.
                if (opened && errors[w] == ERROR_SUCCESS) {
                    ++roundCreators;
                } else if (opened != c.losersOpen || errors[w] != c.loserError) {
                    ++wrongLosers;
                }
                if (opened) {
                    CloseHandle(handles[w]);
                }
            }
            creators += roundCreators;
            // Counted per round because the total alone could hide a round with no creator behind
            // one with two.
            badRounds += roundCreators == 1 ? 0 : 1;
            // Every handle is closed by now; if the delete failed, each later round would find the
            // file already there and show no creator.
            ASSERT_TRUE(DeleteFileW(TEXT("\\race.txt")));
        }
        EXPECT_EQ(creators, kRounds) << "one creator in each round";
        EXPECT_EQ(badRounds, 0);
        EXPECT_EQ(wrongLosers, 0);
    }
}

// Writing "abcdef" leaves the pointer at 6; seeking to 2 and reading 8 bytes yields the 4 bytes
// "cdef"; seeking 3 back from the end gives 3, and SetEndOfFile cuts the file to "abc".
TEST(Files, ReadWriteSeekAndTruncate) {
    TempDeviceRoot root;
    // OPEN_ALWAYS creates the file but not its folder, so the folder is made first.
    root.MakeDir("\\Windows");
    HANDLE h = Open(TEXT("\\Windows\\PlayList.lst"), GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "abcdef", 6, &n, nullptr));
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    char buffer[8] = {};
    EXPECT_TRUE(ReadFile(h, buffer, 8, &n, nullptr));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buffer, n), "cdef");
    EXPECT_TRUE(ReadFile(h, buffer, 8, &n, nullptr)); // at the end: success with no bytes
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 3u);
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 3u);
    // From position 3, a move of -10 would land at -7, so the pointer stays put and the call
    // reports ERROR_NEGATIVE_SEEK.
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NEGATIVE_SEEK));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(Bytes(root, "\\Windows\\PlayList.lst"), "abc");
    EXPECT_FALSE(CloseHandle(h)) << "a closed handle names nothing";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(Files, AccessRightsOfAHandleAreEnforced) {
    TempDeviceRoot root;
    root.WriteFile("\\r.txt", "data");
    HANDLE readOnly = Open(TEXT("\\r.txt"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    DWORD n = 0;
    EXPECT_FALSE(WriteFile(readOnly, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Cutting the file needs write access as much as writing does.
    EXPECT_FALSE(SetEndOfFile(readOnly));
    CloseHandle(readOnly);
    // Share mode 0 is possible here only because the read-only handle was closed above.
    HANDLE writeOnly = Open(TEXT("\\r.txt"), GENERIC_WRITE, 0, OPEN_EXISTING);
    char c;
    EXPECT_FALSE(ReadFile(writeOnly, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(writeOnly);
}

TEST(Files, ShareModesHoldBetweenOpenHandles) {
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    const Case cases[] = {
        // A file opened without write sharing cannot be opened for writing again.
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        // A writer without sharing locks everyone out.
        {GENERIC_WRITE, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        // The second opener must share what the first is doing.
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},
    };
    TempDeviceRoot root;
    root.WriteFile("\\s.txt", "x");
    for (const auto& c : cases) {
        // Opened as "\\S.TXT" and then as "\\s.txt": both name one file, so share checks apply
        // across names that differ only in case.
        HANDLE first = Open(TEXT("\\S.TXT"), c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open(TEXT("\\s.txt"), c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
            << c.secondShare;
        if (second == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        } else {
            CloseHandle(second);
        }
        // Both handles are closed before the next case, so no case meets a handle left by the one
        // before.
        CloseHandle(first);
    }
    // Once closed, the file is free again; deleting an open file is refused meanwhile.
    HANDLE h = Open(TEXT("\\s.txt"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // Refused even though the open handle shares reading, because it does not share deletion.
    EXPECT_FALSE(DeleteFileW(TEXT("\\s.txt")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
    EXPECT_TRUE(DeleteFileW(TEXT("\\s.txt")));
    EXPECT_FALSE(root.Exists("\\s.txt"));
}

TEST(Files, ACreateAlwaysThatMeetsASharingConflictLeavesTheFileAlone) {
    TempDeviceRoot root;
    root.WriteFile("\\m4a.ini", "keep");
    HANDLE holder = Open(TEXT("\\m4a.ini"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // The holder shares only reading, so the write open fails before CREATE_ALWAYS cuts anything,
    // and "keep" survives.
    EXPECT_EQ(Open(TEXT("\\m4a.ini"), GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    CloseHandle(holder);
    EXPECT_EQ(Bytes(root, "\\m4a.ini"), "keep");
}

TEST(Files, NamesFoldersAndAttributes) {
    TempDeviceRoot root;
    root.WriteFile("\\USBDisk\\Music\\song.mp3", "x");
    root.WriteFile("\\USBDisk\\.hidden", "x");
    root.MakeDir("\\USBDisk\\.trash");
    root.WriteFile("\\USBDisk\\locked.txt", "x");
    // A host mode without write bits is reported as FILE_ATTRIBUTE_READONLY, and opening for
    // writing or deleting the file are then both refused.
    chmod(root.HostOf("\\USBDisk\\locked.txt").c_str(), 0444);

    EXPECT_EQ(GetFileAttributesW(TEXT("\\USBDisk")), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\")), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\usbdisk\\MUSIC\\Song.MP3")), DWORD(FILE_ATTRIBUTE_NORMAL));
    // Names that begin with a dot are hidden, and for a folder the hidden flag is added to the
    // directory flag.
    EXPECT_EQ(GetFileAttributesW(TEXT("\\USBDisk\\.hidden")), DWORD(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\USBDisk\\.trash")),
              DWORD(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\USBDisk\\locked.txt")), DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Open(TEXT("\\USBDisk\\locked.txt"), GENERIC_WRITE, 0, OPEN_EXISTING),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(TEXT("\\USBDisk\\locked.txt")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    // A missing last name gives ERROR_FILE_NOT_FOUND, while a missing folder on the way, or a file
    // used as a folder, gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesW(TEXT("\\USBDisk\\none.mp3")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\Nowhere\\none.mp3")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(TEXT("\\USBDisk\\Music\\song.mp3\\x")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));

    // Both deleting a folder as a file and opening a folder through CreateFileW fail with
    // ERROR_ACCESS_DENIED.
    EXPECT_FALSE(DeleteFileW(TEXT("\\USBDisk\\Music"))) << "a folder is no file";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Open(TEXT("\\USBDisk\\Music"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    EXPECT_TRUE(CreateDirectoryW(TEXT("\\Temp"), nullptr));
    // Folder names compare without case, so "\\temp" already exists and "\\TEMP" later removes the
    // same folder.
    EXPECT_FALSE(CreateDirectoryW(TEXT("\\temp"), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CreateDirectoryW(TEXT("\\No\\Such"), nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // Refused because the folder still holds files.
    EXPECT_FALSE(RemoveDirectoryW(TEXT("\\USBDisk")));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(RemoveDirectoryW(TEXT("\\TEMP")));
}

TEST(Files, WithoutADeviceRootNothingResolves) {
    // With the device root variable set by ScopedEnv for this scope, even the root folder resolves
    // to nothing.
    testing_support::ScopedEnv noRoot(platform::kDeviceRootVariable);
    EXPECT_EQ(GetFileAttributesW(TEXT("\\Windows")), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

} // namespace
