// A stand-in for Corvina in the stand-ins' end-to-end tests: a program of the head unit whose
// command line is a script of steps separated by ';'. It prints one line per result and per
// message its window receives, so that a test can wait for a line.
//
// Steps:
//   start PROGRAM ARGUMENTS   CreateProcessW(PROGRAM, ARGUMENTS) as Corvina starts a sibling;
//                             "started PROGRAM" or "cannot start PROGRAM"
//   corvina                   makes a hidden window of class "CORVINA"; after the last step the
//                             program runs its message loop until that window is closed. Like
//                             Corvina it consumes the power-cycle marker \Programs\ACC.txt
//                             ("marker consumed") and writes it when told that accessory power
//                             goes off. An empty command line is this one step, so that the probe
//                             can stand in for \Programs\Corvina.exe, which the head unit starts
//                             without one.
//   wait CLASS                waits until a window of the class exists; "found CLASS" or
//                             "no CLASS"
//   gone CLASS                waits until no window of the class exists; "gone CLASS" or
//                             "still CLASS"
//   play CLASS MODE PATH      sends the window of the class WM_COPYDATA COPYDATA_PLAY_FILE with
//                             wParam MODE and PATH's 520-byte record; "handed result=R"
//   hung CLASS MS             makes a hidden window of the class that, given a WM_COPYDATA, says
//                             "hanging", answers only MS ms later and says "answered"; the
//                             program then runs its loop until that window is closed
//   post CLASS WHAT           posts close (WM_CLOSE), cannot-play (the registered control
//                             message) or source-changing (WM_SOURCE_CHANGING); "posted WHAT"
//
// Window procedure of the "CORVINA" window:
//   WM_COPYDATA           "report code=C wParam=W path=P" (P up to the first zero unit)
//   WM_PLAY_NEXT_FOLDER   "next-folder"
//   "WM_MCU_GET_MODE" (24, 2)  "writing the marker", then creates \Programs\ACC.txt and says
//                              "marker written" (unless the power is cut first)
//   others >= WM_USER     "got MSG w=W l=L"
//   WM_CLOSE              "close", ends the loop
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace {

// How long "wait" and "gone" look (real time, in steps of kWaitStep).
constexpr int kWaitSteps = 1500;
constexpr DWORD kWaitStep = 20;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Narrow(std::u16string_view text) {
    return platform::Utf16ToUtf8(text);
}

std::vector<std::u16string> Split(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(separator, start);
        const size_t stop = end == std::u16string_view::npos ? text.size() : end;
        parts.emplace_back(text.substr(start, stop - start));
        if (end == std::u16string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

std::u16string Trim(std::u16string text) {
    while (!text.empty() && text.front() == u' ') {
        text.erase(text.begin());
    }
    while (!text.empty() && text.back() == u' ') {
        text.pop_back();
    }
    return text;
}

// The word at the front of a step, and the rest after one blank.
std::u16string TakeWord(std::u16string& rest) {
    const size_t blank = rest.find(u' ');
    std::u16string word = rest.substr(0, blank);
    rest = blank == std::u16string::npos ? u"" : rest.substr(blank + 1);
    return word;
}

HWND FindClass(const std::u16string& className) {
    HWND hwnd = FindWindowW(className.c_str(), nullptr);
    return hwnd != nullptr && IsWindow(hwnd) ? hwnd : nullptr;
}

bool WaitFor(const std::u16string& className, bool present) {
    for (int i = 0; i < kWaitSteps; ++i) {
        if ((FindClass(className) != nullptr) == present) {
            return true;
        }
        Sleep(kWaitStep);
    }
    return false;
}

UINT mcuGetMode = 0;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == mcuGetMode && message != 0 && wParam == MCU_PARAM_ACCESSORY_POWER &&
        lParam == ACCESSORY_POWER_OFF) {
        // Said first: the head unit cuts the power as soon as it sees the marker, which may be
        // before a line said afterwards is out.
        Say("writing the marker");
        HANDLE marker = CreateFileW(FILE_POWER_CYCLE_MARKER, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (marker != INVALID_HANDLE_VALUE) {
            CloseHandle(marker);
        }
        Say(marker != INVALID_HANDLE_VALUE ? "marker written" : "cannot write the marker");
        return 0;
    }
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        std::u16string path;
        const auto* units = static_cast<const char16_t*>(data->lpData);
        for (DWORD i = 0; units != nullptr && i < data->cbData / 2 && units[i] != 0; ++i) {
            path.push_back(units[i]);
        }
        Say("report code=" + std::to_string(data->dwData) + " wParam=" + std::to_string(wParam) +
            " path=" + Narrow(path));
        return TRUE;
    }
    if (message == WM_PLAY_NEXT_FOLDER) {
        Say("next-folder");
        return 0;
    }
    if (message == WM_CLOSE) {
        Say("close");
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    }
    if (message >= WM_USER) {
        Say("got " + std::to_string(message) + " w=" + std::to_string(wParam) +
            " l=" + std::to_string(lParam));
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

DWORD hangMs = 0;

LRESULT CALLBACK HungProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        Say("hanging");
        Sleep(hangMs);
        Say("answered");
        return TRUE;
    }
    if (message == WM_CLOSE) {
        Say("close");
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool MakeHungWindow(std::u16string rest) {
    const std::u16string className = TakeWord(rest);
    hangMs = DWORD(std::stoul(Narrow(rest)));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &HungProc;
    windowClass.lpszClassName = className.c_str();
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className.c_str(), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr) != nullptr;
}

bool MakeCorvinaWindow() {
    mcuGetMode = RegisterWindowMessageW(REGISTERED_MCU_GET_MODE);
    const DWORD attributes = GetFileAttributesW(FILE_POWER_CYCLE_MARKER);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW(FILE_POWER_CYCLE_MARKER);
        Say("marker consumed");
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Proc;
    windowClass.lpszClassName = CLASS_CORVINA;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, CLASS_CORVINA, u"probe", WS_POPUP, 0, 0, 800, 480, nullptr, nullptr,
                           nullptr, nullptr) != nullptr;
}

void Start(std::u16string rest) {
    const std::u16string program = TakeWord(rest);
    std::u16string arguments = rest;
    const BOOL started = CreateProcessW(program.c_str(), arguments.data(), nullptr, nullptr, FALSE,
                                        0, nullptr, nullptr, nullptr, nullptr);
    Say(std::string(started ? "started " : "cannot start ") + Narrow(program));
}

void Play(std::u16string rest) {
    const std::u16string className = TakeWord(rest);
    const WPARAM mode = WPARAM(std::stoul(Narrow(TakeWord(rest))));
    const std::u16string& path = rest;
    std::vector<BYTE> record(PATH_RECORD_BYTES, 0);
    for (size_t i = 0; i < path.size() && i < PATH_RECORD_UNITS - 1; ++i) {
        record[2 * i] = BYTE(path[i] & 0xFF);
        record[2 * i + 1] = BYTE(path[i] >> 8);
    }
    COPYDATASTRUCT data{COPYDATA_PLAY_FILE, PATH_RECORD_BYTES, record.data()};
    HWND player = FindClass(className);
    const LRESULT result =
        player != nullptr ? SendMessageW(player, WM_COPYDATA, mode, reinterpret_cast<LPARAM>(&data))
                          : -1;
    Say("handed result=" + std::to_string(result));
}

void Post(std::u16string rest) {
    const std::u16string className = TakeWord(rest);
    const std::string what = Narrow(rest);
    UINT message = 0;
    if (what == "close") {
        message = WM_CLOSE;
    } else if (what == "cannot-play") {
        message = RegisterWindowMessageW(REGISTERED_CANNOT_PLAY);
    } else if (what == "source-changing") {
        message = WM_SOURCE_CHANGING;
    }
    HWND target = FindClass(className);
    const bool posted = message != 0 && target != nullptr && PostMessageW(target, message, 0, 0);
    Say(std::string(posted ? "posted " : "cannot post ") + what);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    (void)instance;
    (void)previous;
    (void)showCommand;
    bool window = false;
    const std::u16string script =
        commandLine != nullptr && *commandLine != 0 ? commandLine : u"corvina";
    for (std::u16string step : Split(script, u';')) {
        step = Trim(step);
        const std::u16string verb = TakeWord(step);
        if (verb == u"start") {
            Start(step);
        } else if (verb == u"corvina") {
            window = MakeCorvinaWindow();
            Say(window ? "corvina ready" : "no corvina window");
        } else if (verb == u"hung") {
            window = MakeHungWindow(step);
            Say(window ? "hung ready" : "no hung window");
        } else if (verb == u"wait") {
            Say((WaitFor(step, true) ? "found " : "no ") + Narrow(step));
        } else if (verb == u"gone") {
            Say((WaitFor(step, false) ? "gone " : "still ") + Narrow(step));
        } else if (verb == u"play") {
            Play(step);
        } else if (verb == u"post") {
            Post(step);
        } else if (!verb.empty()) {
            Say("unknown step " + Narrow(verb));
        }
    }
    if (!window) {
        return 0;
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        DispatchMessageW(&msg);
    }
    return 0;
}
