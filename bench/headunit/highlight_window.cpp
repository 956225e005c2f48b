// The baseline of the input-to-screen benchmark: a program of class "CORVINA" that does no more
// with input than a list must. Six rows where Corvina's list has them; the head unit's keys 8 and 9
// (reported as "WM_MCU_GET_MODE" parameter 32) and a tap on a row move a highlight, which the
// window repaints through its message loop as Corvina does. What it measures is the head unit's
// own road from a report or a tap to the composed screen. Like Corvina in the benchmark, it starts
// the audio player's stand-in and hands it the file of its command line, so that it plays behind.
#include <windows.h>

#include <string>
#include <vector>

#include "shared/headunit_interface.h"

namespace {

constexpr int kRows = 6;
// Screen (= window) coordinates of Corvina's file rows.
constexpr int kRowLeft = 160, kRowRight = 489, kFirstRowTop = 135, kRowPitch = 51, kRowHeight = 48;
constexpr COLORREF kBackground = RGB(20, 24, 32);
constexpr COLORREF kRow = RGB(60, 70, 90);
constexpr COLORREF kHighlight = RGB(250, 200, 60);
constexpr int kPlayerPatienceSteps = 500;
constexpr DWORD kPlayerPatienceStep = 20;

UINT mcuGetMode = 0;
int highlighted = 0;

RECT RowRect(int row) {
    const int top = kFirstRowTop + kRowPitch * row;
    return RECT{kRowLeft, top, kRowRight, top + kRowHeight};
}

void MoveTo(HWND hwnd, int row) {
    if (row < 0 || row >= kRows || row == highlighted) {
        return;
    }
    const RECT before = RowRect(highlighted);
    const RECT after = RowRect(row);
    highlighted = row;
    InvalidateRect(hwnd, &before, FALSE);
    InvalidateRect(hwnd, &after, FALSE);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    HBRUSH background = CreateSolidBrush(kBackground);
    HBRUSH row = CreateSolidBrush(kRow);
    HBRUSH highlight = CreateSolidBrush(kHighlight);
    RECT all;
    GetClientRect(hwnd, &all);
    FillRect(dc, &all, background);
    for (int i = 0; i < kRows; ++i) {
        const RECT box = RowRect(i);
        FillRect(dc, &box, i == highlighted ? highlight : row);
    }
    DeleteObject(background);
    DeleteObject(row);
    DeleteObject(highlight);
    EndPaint(hwnd, &paint);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == mcuGetMode && message != 0) {
        if (wParam == MCU_PARAM_KEY && lParam == KEY_NEXT) {
            MoveTo(hwnd, highlighted + 1);
        } else if (wParam == MCU_PARAM_KEY && lParam == KEY_PREVIOUS) {
            MoveTo(hwnd, highlighted - 1);
        }
        return 0;
    }
    switch (message) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (int i = 0; i < kRows; ++i) {
            const RECT box = RowRect(i);
            if (PtInRect(&box, point)) {
                MoveTo(hwnd, i);
            }
        }
        return 0;
    }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The audio player, started and handed a file as Corvina does.
void PlayBehind(LPWSTR file) {
    std::u16string program = std::u16string(u"\\Programs") + PROGRAM_AUDIO_PLAYER;
    std::u16string arguments = CMDLINE_AUDIO_PLAYER;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), arguments.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, nullptr, &info)) {
        return;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    HWND player = nullptr;
    for (int i = 0; i < kPlayerPatienceSteps && player == nullptr; ++i) {
        Sleep(kPlayerPatienceStep);
        player = FindWindowW(CLASS_AUDIO_PLAYER, nullptr);
    }
    if (player == nullptr) {
        return;
    }
    std::vector<BYTE> record(PATH_RECORD_BYTES, 0);
    for (size_t i = 0; file[i] != 0 && i < PATH_RECORD_UNITS - 1; ++i) {
        record[2 * i] = BYTE(file[i] & 0xFF);
        record[2 * i + 1] = BYTE(file[i] >> 8);
    }
    COPYDATASTRUCT data{COPYDATA_PLAY_FILE, PATH_RECORD_BYTES, record.data()};
    SendMessageW(player, WM_COPYDATA, HANDOFF_TAP, reinterpret_cast<LPARAM>(&data));
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    mcuGetMode = RegisterWindowMessageW(REGISTERED_MCU_GET_MODE);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = CLASS_CORVINA;
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, CLASS_CORVINA, TEXT("highlight"), WS_VISIBLE, 0, 0, 800, 480,
                                nullptr, nullptr, nullptr, nullptr);
    if (hwnd == nullptr) {
        return 1;
    }
    // Corvina's opening, through which the player shows.
    HRGN shape = CreateRectRgn(0, 0, 800, 480);
    HRGN opening = CreateRectRgn(489, 81, 726, 276);
    CombineRgn(shape, shape, opening, RGN_DIFF);
    DeleteObject(opening);
    SetWindowRgn(hwnd, shape, TRUE);
    if (commandLine != nullptr && commandLine[0] != 0) {
        PlayBehind(commandLine);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        DispatchMessageW(&message);
    }
    return 0;
}
