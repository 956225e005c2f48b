/*
 * Runs a real MainWindow and its ProcessObjects over a virtual root and virtual clock, with a
 * recording MCU device registered under MCU_DEVICE that logs every set request and answers get
 * requests from a table. The other programs exist twice over: as shell scripts under \Programs
 * that append their name and first argument to a start log, and as sibling windows made on demand
 * whose procedure records the close requests and WM_USER-range messages they receive. The static
 * current_ lets the shared window procedure find the running fixture. A test calls InsertDisk, if
 * it wants a disk, then Start, and drives the window with Key, Report, Tap and Send. AwaitWorker,
 * Settle and AwaitPrograms bridge to the real threads and child processes, and TearDown releases
 * held programs before reaping them.
 */
#include "main_window_fixture.h"

#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "corvina/app/busy_flag.h"
#include "platform/debug_output.h"
#include "platform/ui_test.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace mainwindow_testing {

namespace stdfs = std::filesystem;

namespace {

// Real time a test waits at most for a thread or a program of its own.
constexpr auto kPatience = std::chrono::seconds(10);

// Converts a UTF-16 class name to UTF-8, giving the text used in sibling message lines.
std::string Narrow(const WCHAR* text) {
    return platform::Utf16ToUtf8(text);
}

} // namespace

// Reads the parameter little-endian from the first four input bytes, so bytes 2A 00 00 00 give 42.
// A set request is recorded only when its input is exactly MCU_SET_REQUEST_BYTES long, keeping
// bytes 4 and 5 as b1 and b2. A get request first runs that parameter's hook, then zero-fills the
// output and puts the table value in byte 0, or 0 for an unknown parameter. A broken device, or
// input under four bytes, fails with ERROR_GEN_FAILURE, and any other request fails with
// ERROR_INVALID_PARAMETER.
bool McuDouble::IoControl(DWORD code, std::span<const BYTE> in, std::span<BYTE> out,
                          DWORD& returned, DWORD& error) {
    std::lock_guard lock(mutex_);
    if (broken_ || in.size() < 4) {
        error = ERROR_GEN_FAILURE;
        return false;
    }
    const DWORD parameter =
        DWORD(in[0]) | DWORD(in[1]) << 8 | DWORD(in[2]) << 16 | DWORD(in[3]) << 24;
    if (code == IOCTL_MCU_SET_PARAM && in.size() == MCU_SET_REQUEST_BYTES) {
        sets_.push_back({parameter, in[4], in[5]});
        returned = 0;
        return true;
    }
    if (code == IOCTL_MCU_GET_PARAM && out.size() >= 1) {
        if (auto hook = hooks_.find(parameter); hook != hooks_.end()) {
            hook->second();
        }
        auto it = values_.find(parameter);
        std::fill(out.begin(), out.end(), BYTE(0));
        out[0] = it == values_.end() ? 0 : it->second;
        returned = DWORD(out.size());
        return true;
    }
    error = ERROR_INVALID_PARAMETER;
    return false;
}

// Keeps one hook per parameter, so a second call for the same parameter replaces the first hook.
void McuDouble::OnGet(DWORD parameter, std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    hooks_[parameter] = std::move(hook);
}

void McuDouble::Answer(DWORD parameter, BYTE value) {
    std::lock_guard lock(mutex_);
    values_[parameter] = value;
}

// Returns a copy taken under the lock, so the caller can read it while the window's threads keep
// setting values.
std::vector<McuDouble::Set> McuDouble::Sets() {
    std::lock_guard lock(mutex_);
    return sets_;
}

// Collects only b1 of the matching sets, in the order they were made, which is why LastSourceMode
// can take back() as the latest value.
std::vector<int> McuDouble::ValuesSet(DWORD parameter) {
    std::lock_guard lock(mutex_);
    std::vector<int> values;
    for (const Set& s : sets_) {
        if (s.parameter == parameter) {
            values.push_back(s.b1);
        }
    }
    return values;
}

void McuDouble::ClearSets() {
    std::lock_guard lock(mutex_);
    sets_.clear();
}

// Points the shared SiblingProc at the running fixture. It is null outside SetUp and TearDown, and
// the procedure then behaves as a plain window.
MainWindowTest* MainWindowTest::current_ = nullptr;

void MainWindowTest::SetUp() {
    VirtualWindowsTest::SetUp();
    current_ = this;
    TheFileList().Clear();
    BusyFlag = FALSE;
    // Copies the built library's bytes into the root, so the window loads its images from
    // \Programs as on the device.
    std::ifstream skin(CORVINA_HALVANE_DLL, std::ios::binary);
    std::stringstream bytes;
    bytes << skin.rdbuf();
    root.WriteFile("\\Programs\\Halvane.DLL", bytes.str());
    root.MakeDir("\\Windows");
    startLog_ = root.Host() + "/starts.log";
    InstallSiblingPrograms();
    // Registers a factory, so each open of MCU_DEVICE reaches this test's recording double.
    platform::RegisterDevice(MCU_DEVICE, [mcu = mcu] { return mcu; });
    // The channel's debug lines would drown the test's output.
    platform::SetDebugSink([](std::u16string_view) {});
}

// Destroys the window before deleting its object, and deletes it before the process objects it was
// built on. Releasing the hold comes before AwaitPrograms, else a held script would make the wait
// last up to its 20 s limit.
void MainWindowTest::TearDown() {
    if (window != nullptr) {
        if (window->hwnd != NULL) {
            DestroyWindow(window->hwnd);
        }
        delete window;
        window = nullptr;
    }
    process.reset();
    platform::UnregisterDevice(MCU_DEVICE);
    platform::SetDebugSink(nullptr);
    VirtualWindowsTest::TearDown();
    ReleasePrograms();
    AwaitPrograms();
    current_ = nullptr;
}

// Each script appends "<program> <first argument>" to the start log and then, while the hold file
// exists, sleeps 10 ms per round for at most 2000 rounds. The owner_all permissions make it
// executable.
void MainWindowTest::InstallSiblingPrograms() const {
    for (const char* program :
         {"Lumbra.exe", "Oskarn.exe", "Tavrin.exe", "Quenmar.exe", "Dorvel.exe"}) {
        const std::string device = std::string("\\Programs\\") + program;
        // A held program stays until the hold is let go, at most 20 s.
        root.WriteFile(device, "#!/bin/sh\nprintf '%s %s\\n' " + std::string(program) +
                                   " \"$1\" >> '" + startLog_ + "'\ni=0\nwhile [ -e '" +
                                   HoldFile() + "' ] && [ $i -lt 2000 ]; do sleep 0.01; " +
                                   "i=$((i+1)); done\n");
        stdfs::permissions(root.HostOf(device), stdfs::perms::owner_all);
    }
}

std::string MainWindowTest::HoldFile() const {
    return root.Host() + "/hold";
}

void MainWindowTest::HoldPrograms() const {
    std::ofstream(HoldFile()).put('\n');
}

void MainWindowTest::ReleasePrograms() const {
    std::error_code ignored;
    stdfs::remove(HoldFile(), ignored);
}

void MainWindowTest::InsertDisk() const {
    root.MakeDir("\\USBDisk");
}

// Builds a fresh ProcessObjects before the window, because the window takes them by reference.
// Creates the 800x480 topmost window, failing the test if creation fails.
void MainWindowTest::Start() {
    process = std::make_unique<ProcessObjects>();
    window = new MainWindow(*process);
    window->iconId = CORVINA_ICON_ID;
    ASSERT_TRUE(window->Create(WS_EX_TOPMOST | WS_EX_NOANIMATION, CLASS_CORVINA, CLASS_CORVINA,
                               WS_VISIBLE, 0, 0, 800, 480, NULL, NULL, NULL));
}

void MainWindowTest::Pump(platform::clock::Millis span) {
    platform::ui::PumpFor(span);
}

LRESULT MainWindowTest::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(window->hwnd, message, wParam, lParam);
}

// Sends a report through the process's MCU message: the parameter in wParam, its value in lParam.
void MainWindowTest::Report(WPARAM parameter, LPARAM value) {
    Send(process->mcuGetModeMessage, parameter, value);
}

void MainWindowTest::Key(int code) {
    Report(MCU_PARAM_KEY, code);
}

void MainWindowTest::Tap(int x, int y) {
    platform::ui::Tap(x, y);
    Pump(0);
}

// Finishes when no worker handle is held or the worker has ended. Each round moves the virtual
// clock 100 ms past the worker's timed pauses and then sleeps 2 ms of real time, so the thread can
// run. It gives up after kPatience of real time.
bool MainWindowTest::AwaitWorker() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (window->launchThread == INVALID_HANDLE_VALUE ||
            WaitForSingleObject(window->launchThread, 0) == WAIT_OBJECT_0) {
            return true;
        }
        // Moves the virtual clock past the worker's pauses, then lets it run.
        Pump(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Advances the virtual clock in 100 ms steps, rounding the span up, so 150 pumps 200 ms. Each step
// gives threads and programs 5 ms of real time.
void MainWindowTest::Settle(platform::clock::Millis span) {
    for (platform::clock::Millis done = 0; done < span; done += 100) {
        Pump(100);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void MainWindowTest::AwaitPrograms() {
    // The programs are this process's children; the platform reaps them in the background too,
    // so "no child left" also means that all of them have ended.
    int status = 0;
    // Repeats until waitpid fails with something other than EINTR, normally because no child is
    // left.
    while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
}

// Returns the logged start lines in the order they were appended, or none if no program has
// started yet.
std::vector<std::string> MainWindowTest::Starts() const {
    std::vector<std::string> lines;
    std::ifstream log(startLog_);
    for (std::string line; std::getline(log, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Places the window at fixed coordinates and keys it by handle, with its narrowed class name and
// whether a WM_CLOSE destroys it. Passing false makes a program that stays open after being asked
// to close.
HWND MainWindowTest::MakeSibling(const WCHAR* className, bool closesOnRequest) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &MainWindowTest::SiblingProc;
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    HWND hwnd = CreateWindowExW(0, className, className, WS_VISIBLE, 442, 81, 284, 195, NULL, NULL,
                                NULL, NULL);
    siblings_[hwnd] = {Narrow(className), closesOnRequest};
    return hwnd;
}

bool MainWindowTest::SiblingGot(const std::string& line) const {
    return std::find(siblingMessages_.begin(), siblingMessages_.end(), line) !=
           siblingMessages_.end();
}

// Records WM_CLOSE as "<class> WM_CLOSE" and any message at or above WM_USER as the class then the
// decimal message number. Windows not made by MakeSibling, or seen with no fixture running, get
// default handling.
LRESULT CALLBACK MainWindowTest::SiblingProc(HWND hwnd, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    MainWindowTest* self = current_;
    if (self == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto it = self->siblings_.find(hwnd);
    if (it == self->siblings_.end()) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const std::string& className = it->second.first;
    if (message == WM_CLOSE) {
        self->siblingMessages_.push_back(className + " WM_CLOSE");
        // Only windows made to close on request are destroyed. The others stay and go on blocking
        // a launch that waits for them.
        if (it->second.second) {
            DestroyWindow(hwnd);
        }
        return 0;
    }
    if (message >= WM_USER) {
        self->siblingMessages_.push_back(className + " " + std::to_string(message));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A kind with no button reports Normal, the same as an unselected one.
ControlState MainWindowTest::ButtonState(int id) const {
    Control* button = window->mediaButtons->FindById(id);
    return button != nullptr ? button->state : Normal;
}

// A window without a file list counts as not showing one.
BOOL MainWindowTest::FileListVisible() const {
    return window->fileList != nullptr && IsWindowVisible(window->fileList->hwnd);
}

} // namespace mainwindow_testing
