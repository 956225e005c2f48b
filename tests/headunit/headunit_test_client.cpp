// A small program of the head unit for the display server's tests. Its command line is a script
// of steps separated by ';' (windows to make, messages to post and send, names to register, the
// MCU channel to drive, a message loop to run); it prints one line per result and per message its
// windows receive, so a test can wait for a line and read what happened.
//
// Window procedure:
//   WM_PAINT           fills the window with its colour
//   WM_LBUTTONDOWN/UP  "pen down|up X Y" (client coordinates); with "capture", SetCapture on
//                      down and ReleaseCapture on up
//   WM_COPYDATA        "copydata code=C size=N hash=H"; answers the FNV-1a hash of the bytes
//   kRelayStart        sends kRelayMiddle to the relay window; answers that result + 1000
//   kRelayMiddle       sends kRelayEnd to the relay window; answers that result + 100
//   kRelayEnd          answers 7
//   kHang              "hanging", then never answers
//   kSlow              sleeps wParam ms, "slept", answers wParam
//   WM_CLOSE           "close", destroys the window; the last one ends the loop
//   others >= WM_USER  "got 0xMSG w=W l=L"; answers W * 3 + L
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "corvina/device/mcu_channel.h"
#include "platform/unicode.h"

namespace {

// The relay messages chain across the window found by the relay class: kRelayEnd answers 7,
// kRelayMiddle adds 100 to get 107, and kRelayStart adds 1000 to get 1107.
constexpr UINT kRelayStart = WM_APP + 1;
constexpr UINT kRelayMiddle = WM_APP + 2;
constexpr UINT kRelayEnd = WM_APP + 3;
// Both lie above WM_USER, but their own cases in Proc come before the default branch, so they
// never print a "got" line.
constexpr UINT kHang = WM_APP + 9;
constexpr UINT kSlow = WM_APP + 10;
// How long "wait" looks for a window (real time, in steps of kWaitStep).
constexpr int kWaitSteps = 1000;
// With 1000 steps of 20 ms, "wait" gives up after about 20 seconds of real time.
constexpr DWORD kWaitStep = 20;

// Per-window settings from the "window" step, read by Proc when painting and on pen messages.
struct WindowState {
    COLORREF color = 0;
    bool capture = false;
};

// MakeWindow adds an entry and WM_DESTROY erases it. openWindows counts only windows made by
// MakeWindow, so reaching zero ends the message loop. Proc reads with operator[], so a handle not
// in the map gets a default entry: black, no capture.
std::map<HWND, WindowState> windows;
std::u16string relayClass;
int openWindows = 0;

std::u16string Wide(const std::string& text) {
    return platform::Utf8ToUtf16(text);
}

// Lowercase hex with a 0x prefix; 1025 prints as "0x401", the form tests match in "got" and
// "register" lines.
std::string Hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// FNV-1a over 64 bits: xor each byte into the hash, then multiply by the FNV prime. Zero bytes
// leave the offset basis unchanged.
uint64_t Fnv1a(const uint8_t* bytes, size_t size) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

// Flushes each line because stdout goes to a file that a test polls; unflushed lines would not
// show up until the buffer filled or the program ended.
void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A window by class name, or by handle written as 0x....
HWND Target(const std::string& name) {
    if (name.rfind("0x", 0) == 0) {
        return reinterpret_cast<HWND>(uintptr_t(std::strtoull(name.c_str() + 2, nullptr, 16)));
    }
    return FindWindowW(Wide(name).c_str(), nullptr);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        // CreateSolidBrush takes the COLORREF built in MakeWindow, and the brush is deleted before
        // EndPaint.
        HBRUSH brush = CreateSolidBrush(windows[hwnd].color);
        RECT all;
        GetClientRect(hwnd, &all);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // Only windows made with "capture" take the pen, so later moves and the up still reach
        // them outside their area.
        if (windows[hwnd].capture) {
            SetCapture(hwnd);
        }
        Say("pen down " + std::to_string(GET_X_LPARAM(lParam)) + " " +
            std::to_string(GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (windows[hwnd].capture) {
            ReleaseCapture();
        }
        Say("pen up " + std::to_string(GET_X_LPARAM(lParam)) + " " +
            std::to_string(GET_Y_LPARAM(lParam)));
        return 0;
    case WM_COPYDATA: {
        // A WM_COPYDATA that arrives without a structure is reported rather than dereferenced.
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data == nullptr) {
            Say("copydata none");
            return 0;
        }
        const uint64_t hash = Fnv1a(static_cast<const uint8_t*>(data->lpData), data->cbData);
        Say("copydata code=" + std::to_string(data->dwData) +
            " size=" + std::to_string(data->cbData) + " hash=" + Hex(hash));
        // The hash goes back as the result, so the sender can compare it with the one the receiver
        // printed.
        return LRESULT(hash);
    }
    case kRelayStart:
        // Nested synchronous sends: this handler waits for the middle step, which in turn waits
        // for the end step.
        return SendMessageW(FindWindowW(relayClass.c_str(), nullptr), kRelayMiddle, 0, 0) + 1000;
    case kRelayMiddle:
        return SendMessageW(FindWindowW(relayClass.c_str(), nullptr), kRelayEnd, 0, 0) + 100;
    case kRelayEnd:
        return 7;
    case kHang:
        Say("hanging");
        // Never returns, so a plain send blocks and a timed send to this window times out.
        for (;;) {
            Sleep(1000);
        }
    case kSlow:
        // Answers wParam after sleeping that many milliseconds; "slept" shows the receiver really
        // waited.
        Sleep(DWORD(wParam));
        Say("slept");
        return LRESULT(wParam);
    case WM_CLOSE:
        Say("close");
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        windows.erase(hwnd);
        // The last counted window posts WM_QUIT, which makes GetMessageW return 0 and ends the
        // "loop" step.
        if (--openWindows == 0) {
            PostQuitMessage(0);
        }
        return 0;
    default:
        if (message >= WM_USER) {
            Say("got " + Hex(message) + " w=" + std::to_string(int64_t(wParam)) +
                " l=" + std::to_string(int64_t(lParam)));
            // For example, "send SINK 0x8011 5 6" answers 5 * 3 + 6 = 21.
            return LRESULT(wParam * 3 + WPARAM(lParam));
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// window CLASS X Y W H RRGGBB [topmost] [capture] [hole:L,T,R,B]
void MakeWindow(const std::vector<std::string>& a) {
    // Needs the verb and six values; options after these are optional.
    if (a.size() < 7) {
        Say("window needs CLASS X Y W H RRGGBB");
        return;
    }
    const std::u16string className = Wide(a[1]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = className.c_str();
    // A later window of the same class reuses the class that was registered first.
    RegisterClassW(&wc);
    const int x = std::atoi(a[2].c_str());
    const int y = std::atoi(a[3].c_str());
    const int w = std::atoi(a[4].c_str());
    const int h = std::atoi(a[5].c_str());
    // The colour is read as hex. RGB reorders it into COLORREF's byte order: "ff0000" gives rgb
    // 0xFF0000, which becomes RGB(255, 0, 0).
    const unsigned long rgb = std::strtoul(a[6].c_str(), nullptr, 16);
    WindowState state;
    state.color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    DWORD exStyle = 0;
    RECT hole{};
    bool hasHole = false;
    // Options may come in any order; for a repeated hole option, the last one wins.
    for (size_t i = 7; i < a.size(); ++i) {
        if (a[i] == "topmost") {
            exStyle |= WS_EX_TOPMOST;
        } else if (a[i] == "capture") {
            state.capture = true;
        } else if (a[i].rfind("hole:", 0) == 0) {
            int l = 0, t = 0, r = 0, b = 0;
            // The hole counts only when all four numbers parse, so a malformed hole leaves the
            // window whole.
            hasHole = std::sscanf(a[i].c_str() + 5, "%d,%d,%d,%d", &l, &t, &r, &b) == 4;
            hole = RECT{l, t, r, b};
        }
    }
    HWND hwnd = CreateWindowExW(exStyle, className.c_str(), className.c_str(), 0, x, y, w, h,
                                nullptr, nullptr, nullptr, nullptr);
    if (hwnd == nullptr) {
        Say("window failed " + std::to_string(GetLastError()));
        return;
    }
    // State is recorded before ShowWindow and UpdateWindow so the first WM_PAINT already finds the
    // window's colour.
    windows[hwnd] = state;
    ++openWindows;
    if (hasHole) {
        // Client-relative rectangle minus the hole. After SetWindowRgn the system owns shape, so
        // only opening is deleted here.
        HRGN shape = CreateRectRgn(0, 0, w, h);
        HRGN opening = CreateRectRgn(hole.left, hole.top, hole.right, hole.bottom);
        CombineRgn(shape, shape, opening, RGN_DIFF);
        DeleteObject(opening);
        SetWindowRgn(hwnd, shape, TRUE);
    }
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    // The printed handle can be passed back to post, send, timed and other steps as 0x....
    Say("window " + a[1] + " " + Hex(reinterpret_cast<uintptr_t>(hwnd)));
}

// These windows use DefWindowProcW, stay out of the windows map and openWindows, and are never
// shown. "windows N" reports how many were actually created.
void MakeManyWindows(const std::vector<std::string>& a) {
    // Many small hidden windows of one class, as a program that lets its windows pile up.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"MANY";
    RegisterClassW(&wc);
    const int count = std::atoi(a[1].c_str());
    int made = 0;
    for (int i = 0; i < count; ++i) {
        made += CreateWindowExW(0, u"MANY", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                nullptr) != nullptr;
    }
    Say("windows " + std::to_string(made));
}

void WaitForWindow(const std::vector<std::string>& a) {
    for (int i = 0; i < kWaitSteps; ++i) {
        // Polls by class name so a script can wait for a window that another process creates
        // later.
        if (HWND hwnd = FindWindowW(Wide(a[1]).c_str(), nullptr)) {
            Say("found " + a[1] + " " + Hex(reinterpret_cast<uintptr_t>(hwnd)));
            return;
        }
        Sleep(kWaitStep);
    }
    Say("timeout " + a[1]);
}

void PostOrSend(const std::vector<std::string>& a) {
    const std::string& verb = a[0];
    HWND hwnd = Target(a[1]);
    // Base 0 accepts "0x401" as well as decimal.
    const UINT message = UINT(std::strtoul(a[2].c_str(), nullptr, 0));
    const WPARAM wParam = WPARAM(std::strtoll(a[3].c_str(), nullptr, 0));
    const LPARAM lParam = LPARAM(std::strtoll(a[4].c_str(), nullptr, 0));
    // Cleared first so the printed error belongs to this call alone. For post the result is the
    // BOOL, as in "post 0x401 -> 0 error 1816".
    SetLastError(0);
    const LRESULT result = verb == "post" ? PostMessageW(hwnd, message, wParam, lParam)
                                          : SendMessageW(hwnd, message, wParam, lParam);
    Say(verb + " " + a[2] + " -> " + std::to_string(int64_t(result)) + " error " +
        std::to_string(GetLastError()));
}

// timed TARGET MSG W L TIMEOUT [abort|block]
void SendTimed(const std::vector<std::string>& a) {
    const UINT message = UINT(std::strtoul(a[2].c_str(), nullptr, 0));
    const WPARAM wParam = WPARAM(std::strtoll(a[3].c_str(), nullptr, 0));
    const LPARAM lParam = LPARAM(std::strtoll(a[4].c_str(), nullptr, 0));
    const UINT timeout = UINT(std::strtoul(a[5].c_str(), nullptr, 0));
    UINT flags = SMTO_NORMAL;
    if (a.size() > 6) {
        // Any word other than "abort" or "block" keeps SMTO_NORMAL.
        flags = a[6] == "abort" ? SMTO_ABORTIFHUNG : a[6] == "block" ? SMTO_BLOCK : SMTO_NORMAL;
    }
    DWORD_PTR result = 0;
    SetLastError(0);
    const LRESULT ok =
        SendMessageTimeoutW(Target(a[1]), message, wParam, lParam, flags, timeout, &result);
    // Prints whether the call succeeded, the receiver's result and the error left by the call.
    Say("timed " + a[2] + " -> " + std::to_string(ok != 0) + " result " +
        std::to_string(int64_t(result)) + " error " + std::to_string(GetLastError()));
}

void SendCopyData(const std::vector<std::string>& a) {
    // COUNT bytes of a pattern that uses every byte value.
    std::vector<uint8_t> bytes(std::strtoul(a[3].c_str(), nullptr, 0));
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Because 7 is odd, i * 7 + 3 modulo 256 runs through all 256 byte values in every 256
        // bytes: 3, 10, 17 and so on.
        bytes[i] = uint8_t(i * 7 + 3);
    }
    COPYDATASTRUCT data{};
    data.dwData = ULONG_PTR(std::strtoul(a[2].c_str(), nullptr, 0));
    data.cbData = DWORD(bytes.size());
    // A count of zero sends a null pointer with cbData 0.
    data.lpData = bytes.empty() ? nullptr : bytes.data();
    SetLastError(0);
    const LRESULT result =
        SendMessageW(Target(a[1]), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    Say("copydata -> " + Hex(uint64_t(result)) + " error " + std::to_string(GetLastError()));
}

// One line per window that EnumWindows reports: handle, class and owner.
BOOL CALLBACK SayWindow(HWND hwnd, LPARAM) {
    WCHAR name[64];
    const int length = GetClassNameW(hwnd, name, 64);
    DWORD processId = 0;
    const DWORD threadId = GetWindowThreadProcessId(hwnd, &processId);
    Say("enum " + Hex(reinterpret_cast<uintptr_t>(hwnd)) + " " +
        platform::Utf16ToUtf8(std::u16string_view(name, size_t(std::max(length, 0)))) +
        " pid=" + std::to_string(processId) + " thread=" + (threadId != 0 ? "yes" : "no"));
    return TRUE;
}

void Step(const std::vector<std::string>& a) {
    const std::string& verb = a[0];
    // Each verb checks its word count, so a step with the wrong count falls through to "unknown
    // step". "window" and "loop" are the exceptions: "window" is checked inside MakeWindow, and
    // "loop" ignores extra words.
    if (verb == "window") {
        MakeWindow(a);
    } else if (verb == "windows" && a.size() == 2) {
        MakeManyWindows(a);
    } else if (verb == "relay" && a.size() == 2) {
        relayClass = Wide(a[1]);
    } else if (verb == "find" && a.size() == 2) {
        HWND hwnd = FindWindowW(Wide(a[1]).c_str(), nullptr);
        Say("find " + a[1] + " " +
            (hwnd != nullptr ? Hex(reinterpret_cast<uintptr_t>(hwnd)) : "none") +
            " iswindow=" + std::to_string(IsWindow(hwnd)));
    } else if (verb == "enum" && a.size() == 1) {
        EnumWindows(SayWindow, 0);
        Say("enum done");
    } else if (verb == "wait" && a.size() == 2) {
        WaitForWindow(a);
    } else if ((verb == "post" || verb == "send") && a.size() == 5) {
        PostOrSend(a);
    } else if (verb == "timed" && (a.size() == 6 || a.size() == 7)) {
        SendTimed(a);
    } else if (verb == "copydata" && a.size() == 4) {
        SendCopyData(a);
    } else if (verb == "register" && a.size() == 2) {
        Say("register " + a[1] + " = " + Hex(RegisterWindowMessageW(Wide(a[1]).c_str())));
    } else if (verb == "raise" && a.size() == 2) {
        Say("raise -> " + std::to_string(SetForegroundWindow(Target(a[1]))));
    } else if (verb == "band" && a.size() == 3) {
        HWND after = a[2] == "topmost" ? HWND_TOPMOST : HWND_NOTOPMOST;
        Say("band -> " +
            std::to_string(SetWindowPos(Target(a[1]), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)));
    } else if (verb == "show" && a.size() == 3) {
        // "was" is ShowWindow's report of the earlier visibility; "now" asks again afterwards.
        const BOOL was = ShowWindow(Target(a[1]), a[2] == "hide" ? SW_HIDE : SW_SHOW);
        Say("show -> was " + std::to_string(was) + " now " +
            std::to_string(IsWindowVisible(Target(a[1]))));
    } else if (verb == "mutex" && a.size() == 2) {
        // Asks for ownership at creation. GetLastError after a non-null handle tells a new mutex
        // from one that already existed.
        HANDLE mutex = CreateMutexW(nullptr, TRUE, Wide(a[1]).c_str());
        Say(std::string("mutex ") + (mutex == nullptr                         ? "failed"
                                     : GetLastError() == ERROR_ALREADY_EXISTS ? "exists"
                                                                              : "created"));
    } else if (verb == "open" && a.size() == 2) {
        HANDLE device = CreateFileW(Wide(a[1]).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        Say("open " + a[1] +
            (device == INVALID_HANDLE_VALUE ? " failed " + std::to_string(GetLastError()) : " ok"));
        if (device != INVALID_HANDLE_VALUE) {
            CloseHandle(device);
        }
    } else if (verb == "mcu" && a.size() == 1) {
        McuChannel mcu;
        Say("mcu set -> " + std::to_string(mcu.SetMcuParam(35, 2, 1)));
        // Preset so that an unchanged byte prints as 238, showing the get call wrote nothing.
        BYTE volume = 0xEE;
        const BOOL got = mcu.GetMcuParam(12, &volume);
        Say("mcu get -> " + std::to_string(got) + " b1=" + std::to_string(volume));
    } else if (verb == "sleep" && a.size() == 2) {
        Sleep(DWORD(std::atoi(a[1].c_str())));
    } else if (verb == "loop") {
        Say("looping");
        MSG message;
        // Runs until the last counted window is destroyed and posts WM_QUIT.
        while (GetMessageW(&message, nullptr, 0, 0)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Say("loop ended");
    } else {
        Say("unknown step " + verb);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    // The whole command line is the script. Steps split on ';' and words on whitespace, so "window
    // SINK 0 0 10 10 ff0000; loop" is two steps. Empty steps are skipped, and "done" marks the
    // end.
    std::stringstream script(platform::Utf16ToUtf8(commandLine));
    std::string stepText;
    while (std::getline(script, stepText, ';')) {
        std::stringstream words(stepText);
        std::vector<std::string> step;
        std::string word;
        while (words >> word) {
            step.push_back(word);
        }
        if (!step.empty()) {
            Step(step);
        }
    }
    Say("done");
    return 0;
}
