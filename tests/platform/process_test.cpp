/*
 * Tests that CreateProcessW starts a program named by a device path, where the path resolves to a
 * file under a temporary host root. Install puts a copy of the helper program PLATFORM_TEST_CHILD
 * at a device path. The child reports through child.txt in that root, and ChildReport reads the
 * report back as UTF-16. RunProgram launches a program, waits for it to end and returns its exit
 * code, or 0xFFFFFFFF when the launch itself fails.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <unistd.h>

#include "temp_device_root.h"

namespace {

using testing_support::TempDeviceRoot;

void Install(const TempDeviceRoot& root, const char* devicePath) {
    // The empty file is written through the root first, so the device path has a host file that
    // the copy then replaces.
    root.WriteFile(devicePath, std::string());
    // Mode 0755 makes the copy executable, which is what separates it from the plain file that
    // RefusesMissingAndNonExecutablePrograms expects to be refused.
    const std::string copy = std::string("install -m 0755 '") + PLATFORM_TEST_CHILD + "' '" +
                             root.HostOf(devicePath) + "'";
    ASSERT_EQ(system(copy.c_str()), 0);
}

std::u16string ChildReport(const TempDeviceRoot& root) {
    auto bytes = root.ReadFile("\\child.txt");
    if (!bytes) {
        return u"<none>";
    }
    // The report is read as raw UTF-16 units, and the size is halved to count them: 10 bytes give
    // 5 units, and an odd trailing byte is dropped.
    return std::u16string(reinterpret_cast<const char16_t*>(bytes->data()), bytes->size() / 2);
}

DWORD RunProgram(const WCHAR* program, std::u16string commandLine) {
    PROCESS_INFORMATION info{};
    // The command line is taken by value so its data() is writable for CreateProcessW. An empty
    // line is passed as nullptr rather than as an empty string.
    if (!CreateProcessW(program, commandLine.empty() ? nullptr : commandLine.data(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info)) {
        // This value stands apart from the exit codes the tests expect, 0 and 42.
        return 0xFFFFFFFF;
    }
    EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return code;
}

TEST(Process, StartsTheProgramAtADevicePathWithTheCommandLineUnchanged) {
    TempDeviceRoot root;
    Install(root, "\\Programs\\Lumbra.exe");
    // The program is named in a different case from the one it was installed under, so the lookup
    // must ignore case.
    EXPECT_EQ(RunProgram(TEXT("\\programs\\LUMBRA.EXE"), u"report  Y 4 \"quoted\""), 0u);
    // The line before "|" must arrive verbatim, with its double space and quotes. After "|" the
    // child reports the path in the case it was installed under.
    EXPECT_EQ(ChildReport(root), u"report  Y 4 \"quoted\"|\\Programs\\Lumbra.exe");
    EXPECT_EQ(RunProgram(TEXT("\\Programs\\Lumbra.exe"), u"exit 42"), 42u);
}

TEST(Process, RefusesMissingAndNonExecutablePrograms) {
    TempDeviceRoot root;
    root.WriteFile("\\Programs\\text.exe", "not a program");
    PROCESS_INFORMATION info{};
    EXPECT_FALSE(CreateProcessW(TEXT("\\Programs\\none.exe"), nullptr, nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CreateProcessW(TEXT("\\Programs\\text.exe"), nullptr, nullptr, nullptr, FALSE, 0,
                                nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT));
}

TEST(Process, AProgramStartedWithoutHandlesRuns) {
    TempDeviceRoot root;
    Install(root, "\\Dorvel.exe");
    WCHAR line[] = TEXT("report Y");
    // No PROCESS_INFORMATION is passed, so no handle comes back to wait on, and the test can only
    // watch the child's file.
    EXPECT_TRUE(CreateProcessW(TEXT("\\Dorvel.exe"), line, nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, nullptr, nullptr));
    // Polls at most 500 times, 10 ms apart, until the report holds at least the 9 units of "report
    // Y|".
    for (int i = 0; i < 500 && ChildReport(root).size() < 9; ++i) {
        usleep(10000); // the child's own clock; the test only waits for its file
    }
    EXPECT_EQ(ChildReport(root).substr(0, 9), u"report Y|");
}

} // namespace
