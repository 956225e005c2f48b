// What only Windows CE has, in the terms of desktop Windows: the programs' sources build unchanged
// for the desktop (MinGW-w64), which checks them against headers and a system that we did not
// write. The desktop build alone includes this header, ahead of every source file.
#pragma once

#include <windows.h>

#include <stdarg.h>

// The program's entry: Windows CE passes the command line as UTF-16 to WinMain. The desktop
// starts wWinMain (desktop_entry.cpp), which hands the program its command line as Windows CE
// would (see there) under this name.
#define WinMain ProgramWinMain
int WINAPI ProgramWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine,
                          int showCommand);

// A top-level window without the show and hide animation of Windows CE: the desktop animates
// none, so the style is no style at all.
#define WS_EX_NOANIMATION 0

// A colour-keyed copy: the desktop's TransparentBlt (msimg32) takes the same arguments, with a
// device context as its source as the programs pass it.
#define TransparentImage TransparentBlt

// The kernel debug printer: the same wsprintfW formatting (the platform's 1024-unit limit),
// written to the debugger's output.
inline void NKDbgPrintfW(LPCWSTR format, ...) {
    WCHAR text[1024];
    va_list args;
    va_start(args, format);
    wvsprintfW(text, format, args);
    va_end(args);
    OutputDebugStringW(text);
}

// A top-level window gets the caption and the border its style asks for: Windows CE draws none
// for a style without WS_CAPTION and WS_BORDER, while the desktop gives every overlapped window
// (neither WS_POPUP nor WS_CHILD) a caption and a sizing frame, which would cover the top of
// Corvina's full-screen window. The desktop's popup window draws only what its style asks for,
// as Windows CE's top-level window does.
inline HWND CeCreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                              int x, int y, int width, int height, HWND parent, HMENU menu,
                              HINSTANCE instance, LPVOID parameter) {
    if ((style & (WS_CHILD | WS_POPUP)) == 0) {
        style |= WS_POPUP;
    }
    return CreateWindowExW(exStyle, className, windowName, style, x, y, width, height, parent, menu,
                           instance, parameter);
}
#define CreateWindowExW CeCreateWindowExW

// Starting a program: Windows CE takes no start-up information (it must be NULL) and no process
// information from a caller that keeps no handle of the new process, while the desktop reads the
// one and writes the other whatever they are (Wine writes through the NULL and the program dies).
// Empty ones are passed, and the handles that the caller did not ask for are closed at once.
inline BOOL CeCreateProcessW(LPCWSTR application, LPWSTR commandLine,
                             LPSECURITY_ATTRIBUTES processAttributes,
                             LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles,
                             DWORD flags, LPVOID environment, LPCWSTR directory,
                             LPSTARTUPINFOW startup, LPPROCESS_INFORMATION information) {
    STARTUPINFOW noStartup;
    ZeroMemory(&noStartup, sizeof noStartup);
    noStartup.cb = sizeof noStartup;
    PROCESS_INFORMATION unwanted;
    ZeroMemory(&unwanted, sizeof unwanted);
    const BOOL started = CreateProcessW(application, commandLine, processAttributes,
                                        threadAttributes, inheritHandles, flags, environment,
                                        directory, startup != NULL ? startup : &noStartup,
                                        information != NULL ? information : &unwanted);
    if (started && information == NULL) {
        CloseHandle(unwanted.hThread);
        CloseHandle(unwanted.hProcess);
    }
    return started;
}
#define CreateProcessW CeCreateProcessW
