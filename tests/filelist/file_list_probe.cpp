// A program of the head unit that hosts the file list window as Corvina's main window will: a
// full-screen window of class "CORVINA" with the list of the audio kind over \USBDisk as its
// child, after it has started the audio player's stand-in. It passes the player's reports and
// requests to the list and prints one line per event, so that a test can wait for a line:
//
//   "list ready"                          the list is shown
//   "busy W"                              WM_FILELIST_BUSY with wParam W
//   "report wParam=W path=P"              a player report (WM_COPYDATA 10025), then
//   "list folder=F selected=S current=C"  the list after the report was handled
//   "next-folder result=R calls=N"        WM_PLAY_NEXT_FOLDER, walked until R is not "moved"
//   "usb-state W L"                       WM_USB_STATE
#include <windows.h>

#include <cstdio>
#include <string>

#include "corvina/app/busy_flag.h"
#include "corvina/filelist/file_list_window.h"
#include "platform/program.h"
#include "platform/unicode.h"
#include "shared/headunit_interface.h"

namespace {

// How long the probe waits for the player's window (real time, in steps of kWaitStep).
constexpr int kWaitSteps = 1500;
constexpr DWORD kWaitStep = 20;
// Calls of one next-folder walk at most; the walk itself ends, this only keeps a fault visible.
constexpr int kMaxWalkCalls = 10000;

FileListWindow* list = nullptr;

void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string Narrow(const WCHAR* text) {
    return platform::Utf16ToUtf8(text);
}

void SayList() {
    const MediaFolder* model = list->current;
    Say("list folder=" + Narrow(model->folder) + " selected=" + std::to_string(model->selected) +
        " current=" + Narrow(model->currentFile));
}

void OnReport(WPARAM code, const COPYDATASTRUCT* data) {
    // The report's bytes come from another program: at most a path buffer of them, and the text
    // ends at the first zero unit or the buffer's end.
    WCHAR path[MAX_PATH] = {};
    const DWORD units = data->cbData / sizeof(WCHAR);
    const auto* text = static_cast<const WCHAR*>(data->lpData);
    for (DWORD i = 0; text != nullptr && i < units && i < MAX_PATH - 1 && text[i] != 0; ++i) {
        path[i] = text[i];
    }
    Say("report wParam=" + std::to_string(code) + " path=" + Narrow(path));
    if (code == PLAYER_REPORT_CANNOT_PLAY) {
        list->autoPlayPending = FALSE;
        BusyFlag = TRUE;
        list->OnPlayerReportsFailure(path);
        BusyFlag = FALSE;
    } else {
        list->OnPlayerReportsFile(path, code);
    }
    SayList();
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (list == nullptr || data == nullptr || data->dwData != COPYDATA_PLAYER_REPORT) {
            return FALSE;
        }
        OnReport(wParam, data);
        return TRUE;
    }
    case WM_FILELIST_BUSY:
        BusyFlag = wParam == 1 ? TRUE : FALSE;
        Say("busy " + std::to_string(wParam));
        return 0;
    case WM_USB_STATE:
        Say("usb-state " + std::to_string(wParam) + " " + std::to_string(lParam));
        return 0;
    case WM_PLAY_NEXT_FOLDER: {
        if (list == nullptr) {
            return 0;
        }
        SendMessageW(hwnd, WM_FILELIST_BUSY, 1, 0);
        int result = PLAY_NEXT_MOVED;
        int calls = 0;
        while (result == PLAY_NEXT_MOVED && calls < kMaxWalkCalls) {
            result = list->PlayNextFolder();
            ++calls;
        }
        PostMessageW(hwnd, WM_FILELIST_BUSY, 0, 0);
        const char* name = result == PLAY_NEXT_HANDED_OFF        ? "handed-off"
                           : result == PLAY_NEXT_NOTHING_TO_PLAY ? "nothing"
                                                                 : "moved";
        Say(std::string("next-folder result=") + name + " calls=" + std::to_string(calls));
        SayList();
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

bool WaitForWindow(const WCHAR* className) {
    for (int i = 0; i < kWaitSteps; ++i) {
        HWND found = FindWindowW(className, nullptr);
        if (found != nullptr && IsWindow(found)) {
            return true;
        }
        Sleep(kWaitStep);
    }
    return false;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand) {
    (void)previous;
    (void)commandLine;
    (void)showCommand;
    WCHAR arguments[] = u"small";
    if (!CreateProcessW(u"\\Programs\\Lumbra.exe", arguments, nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, nullptr, nullptr) ||
        !WaitForWindow(CLASS_AUDIO_PLAYER)) {
        Say("no audio player");
        return 1;
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Proc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = CLASS_CORVINA;
    RegisterClassW(&windowClass);
    HWND main = CreateWindowExW(0, CLASS_CORVINA, CLASS_CORVINA, WS_POPUP | WS_VISIBLE, 0, 0, 800,
                                480, nullptr, nullptr, instance, nullptr);
    if (main == nullptr) {
        Say("no main window");
        return 1;
    }
    FileListWindow fileList(FOLDER_USB_DISK, KIND_INDEX_AUDIO);
    if (!fileList.Create(WS_EX_NOANIMATION, u"FILELISTWND", u"FILELISTWND", WS_CHILD, 148, 72, 586,
                         378, main, nullptr, instance)) {
        Say("no file list");
        return 1;
    }
    list = &fileList;
    fileList.ShowKind(KIND_INDEX_AUDIO);
    ShowWindow(fileList.hwnd, SW_SHOWNORMAL);
    Say("list ready");

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        DispatchMessageW(&msg);
    }
    list = nullptr;
    return 0;
}
