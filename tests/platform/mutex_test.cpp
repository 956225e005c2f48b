/*
 * Checks mutexes, named ones across processes. RunChild installs the test child into the device
 * root and starts it with "mutex NAME", and the child's exit code tells whether the name existed
 * and whether its wait of zero took it. Between runs, this process creates, releases and closes
 * its own handles. A second test checks that one thread can own a mutex recursively.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <unistd.h>

#include "platform/device_root.h"
#include "platform/program.h"
#include "platform/unicode.h"
#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

// Starts the child program (installed into the device root) with a command line; its exit code.
DWORD RunChild(const TempDeviceRoot& root, const std::u16string& commandLine) {
    const std::string program = root.HostOf("\\child.exe");
    if (!root.Exists("\\child.exe")) {
        // Makes the device file first, then copies the program named by PLATFORM_TEST_CHILD over
        // it with execute rights.
        root.WriteFile("\\child.exe", std::string());
        std::string copy = "install -m 0755 '" PLATFORM_TEST_CHILD "' '" + program + "'";
        EXPECT_EQ(system(copy.c_str()), 0);
    }
    std::u16string line = commandLine;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(TEXT("\\child.exe"), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, nullptr, &info)) {
        // Returned when the start fails, a code apart from the 0, 183 and 184 the tests expect.
        return 0xFFFFFFFF;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return code;
}

TEST(Mutex, NamedMutexExistsForEveryProcessOfTheHeadUnit) {
    TempDeviceRoot root;
    // The process id keeps separate test runs from sharing one name.
    const std::u16string name = u"CORVINA-test-" + platform::Utf8ToUtf16(std::to_string(getpid()));
    EXPECT_EQ(RunChild(root, u"mutex " + name), 0u) << "nobody holds the name yet";

    HANDLE mine = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    // The child finds the name and its wait of zero times out, since this process still owns the
    // mutex.
    EXPECT_EQ(RunChild(root, u"mutex " + name), 183u) << "exists, and stays owned by this process";

    // In this process a second creation opens the same mutex, without ownership changing hands.
    HANDLE again = CreateMutexW(nullptr, TRUE, name.c_str());
    // The flag asking for initial ownership adds none here: one release succeeds and the second
    // fails.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(ReleaseMutex(mine));
    EXPECT_FALSE(ReleaseMutex(mine)) << "owned once, released once";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_OWNER));
    // The child finds the name and takes the mutex, since nobody owns it now.
    EXPECT_EQ(RunChild(root, u"mutex " + name), 184u) << "exists, and is free to take";
    CloseHandle(again);
    CloseHandle(mine);
    EXPECT_EQ(RunChild(root, u"mutex " + name), 0u) << "gone with the last handle";
}

TEST(Mutex, OwnershipIsRecursiveForTheOwningThread) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    // Each successful wait by the owning thread adds one level, so two waits need two releases,
    // and a third release fails.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

} // namespace
