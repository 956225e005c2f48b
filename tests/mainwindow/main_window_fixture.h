// A fixture for the main window's tests: a device root with the skin library beside a program
// path \Programs\Corvina.exe, a microcontroller double on "MCU1:", the process objects and the
// main window made as the entry point makes them, the virtual clock, and the sibling programs as
// small scripts that note each start (program and command line) in a log. Windows of the test's
// own thread stand for running sibling programs and note what they receive.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

#include "corvina/app/process_objects.h"
#include "corvina/mainwindow/main_window.h"
#include "platform/clock.h"
#include "platform/devices.h"
#include "recording_file_list.h"
#include "platform/program.h"
#include "scoped_env.h"
#include "temp_device_root.h"
#include "virtual_windows_test.h"

namespace mainwindow_testing {

// The microcontroller: a parameter store that answers get requests (0 for a parameter never
// set), and every set request in order. While broken, every request fails.
class McuDouble : public platform::StreamDevice {
public:
    struct Set {
        DWORD parameter;
        BYTE b1;
        BYTE b2;
    };

    bool IoControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out, DWORD& returned,
                   DWORD& error) override;

    void Answer(DWORD parameter, BYTE value);
    // Runs the hook whenever the parameter is asked for, before the answer.
    void OnGet(DWORD parameter, std::function<void()> hook);
    void Break() { broken_ = true; }
    std::vector<Set> Sets();
    // The first bytes of the set requests of a parameter, in order.
    std::vector<int> ValuesSet(DWORD parameter);
    void ClearSets();

private:
    std::mutex mutex_;
    std::vector<Set> sets_;
    std::map<DWORD, BYTE> values_;
    std::map<DWORD, std::function<void()>> hooks_;
    bool broken_ = false;
};

class MainWindowTest : public testing_support::VirtualWindowsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The disk at \USBDisk (a folder; the probe writes into it).
    void InsertDisk() const;
    // Makes the process objects and the main window; WM_CREATE with its disk probe runs at once.
    void Start();
    // Runs the message loop for a span of virtual time.
    void Pump(platform::clock::Millis span);
    // Handles a message as if another program had sent it.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    // The head unit reports an MCU parameter ("WM_MCU_GET_MODE"), or a key.
    void Report(WPARAM parameter, LPARAM value);
    void Key(int code);
    // A tap at a screen point, handled at once.
    void Tap(int x, int y);

    // Waits until the launch worker has ended (it runs on the real clock between the virtual
    // pauses the message loop moves past); false when it has not ended within the patience.
    bool AwaitWorker();
    // Runs the loop for a span of virtual time in small steps, giving threads of the test's
    // process real time between them to react to each step.
    void Settle(platform::clock::Millis span);
    // Waits until every program started so far has ended, so that each start is in the log.
    static void AwaitPrograms();
    // "Lumbra.exe small", one line per start, in order.
    std::vector<std::string> Starts() const;
    // While held, a started program keeps running (as a player whose window is slow to come).
    void HoldPrograms() const;
    void ReleasePrograms() const;

    // A window of the test's thread standing for a running sibling program of the class. It notes
    // what it receives ("CLASS WM_CLOSE", "CLASS 10225") and, unless told to hold on, closes on
    // WM_CLOSE.
    HWND MakeSibling(const WCHAR* className, bool closesOnRequest = true);
    std::vector<std::string> SiblingMessages() const { return siblingMessages_; }
    void ClearSiblingMessages() { siblingMessages_.clear(); }
    bool SiblingGot(const std::string& line) const;

    ControlState ButtonState(int id) const;
    BOOL FileListVisible() const;

    testing_support::TempDeviceRoot root;
    testing_support::ScopedEnv module{platform::kModuleVariable, "\\Programs\\Corvina.exe"};
    std::shared_ptr<McuDouble> mcu = std::make_shared<McuDouble>();
    std::unique_ptr<ProcessObjects> process;
    MainWindow* window = nullptr;

private:
    static LRESULT CALLBACK SiblingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void InstallSiblingPrograms() const;
    std::string HoldFile() const;

    static MainWindowTest* current_;
    std::vector<std::string> siblingMessages_;
    std::map<HWND, std::pair<std::string, bool>> siblings_; // class, closes on request
    std::string startLog_;
};

} // namespace mainwindow_testing
