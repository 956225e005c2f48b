/*
 * Checks that a device name registered with a factory opens through CreateFileW and receives
 * DeviceIoControl requests, and that an unregistered name fails to open. It also checks that
 * NKDbgPrintfW formats its text into the installed debug sink.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "platform/devices.h"

namespace {

// Records each request and answers with fixed bytes.
class RecordingDevice : public platform::StreamDevice {
public:
    struct Request {
        DWORD code;
        std::vector<BYTE> in;
    };
    // Points at a vector the test owns, so the requests stay readable after the handle is closed.
    std::vector<Request>* log;

    explicit RecordingDevice(std::vector<Request>* requests) : log(requests) {}

    bool IoControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out, DWORD& returned,
                   DWORD& error) override {
        log->push_back({code, std::vector<BYTE>(in.begin(), in.end())});
        // Code 0xBAD is the one failing request, reporting ERROR_INVALID_PARAMETER. Any other code
        // fills the whole output with 0xA0, 0xA1 and so on and returns its full size.
        if (code == 0xBAD) {
            error = ERROR_INVALID_PARAMETER;
            return false;
        }
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = BYTE(0xA0 + i);
        }
        returned = DWORD(out.size());
        return true;
    }
};

TEST(Devices, RequestsReachTheRegisteredDevice) {
    std::vector<RecordingDevice::Request> requests;
    platform::RegisterDevice(u"MCU1:",
                             [&] { return std::make_shared<RecordingDevice>(&requests); });
    // Opened as lowercase mcu1: to show that the name match ignores case.
    HANDLE device = CreateFileW(TEXT("mcu1:"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    BYTE in[8] = {0x23, 0, 0, 0, 2, 1, 0, 0};
    EXPECT_TRUE(DeviceIoControl(device, 1110, in, 8, nullptr, 0, nullptr, nullptr));
    BYTE out[4] = {};
    DWORD returned = 0;
    // Only four input bytes are passed here, so the second log entry holds the first four of in.
    EXPECT_TRUE(DeviceIoControl(device, 1111, in, 4, out, 4, &returned, nullptr));
    EXPECT_EQ(returned, 4u);
    EXPECT_EQ(out[0], 0xA0);
    EXPECT_FALSE(DeviceIoControl(device, 0xBAD, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].code, 1110u);
    EXPECT_EQ(requests[0].in, std::vector<BYTE>(in, in + 8));
    EXPECT_EQ(requests[1].in, std::vector<BYTE>(in, in + 4));
    CloseHandle(device);
    // Unregistering leaves MCU1: absent for the next test, which expects the open to fail with
    // ERROR_DEV_NOT_EXIST.
    platform::UnregisterDevice(u"MCU1:");
}

TEST(Devices, AnAbsentDeviceDoesNotOpen) {
    EXPECT_EQ(CreateFileW(TEXT("MCU1:"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DEV_NOT_EXIST));
    EXPECT_FALSE(
        DeviceIoControl(INVALID_HANDLE_VALUE, 1110, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(DebugOutput, LinesGoToTheInstalledSink) {
    std::u16string captured;
    // The sink receives the text of each call. Resetting it to nullptr afterwards keeps later
    // output away from captured, a local that goes out of scope.
    platform::SetDebugSink([&](std::u16string_view line) { captured += line; });
    NKDbgPrintfW(TEXT("[%s] MCU1: CreateFile Failed\r\n"), TEXT("Garnock"));
    NKDbgPrintfW(TEXT("%s(0x%x)\r\n"), TEXT("Get"), 12u);
    platform::SetDebugSink(nullptr);
    EXPECT_EQ(captured, u"[Garnock] MCU1: CreateFile Failed\r\nGet(0xc)\r\n");
}

} // namespace
