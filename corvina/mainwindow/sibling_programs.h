// The sibling programs of the head unit that Corvina starts from its own folder and steps aside
// for: per media kind the program file, its window class, the classes whose windows must be gone
// before it starts, and what follows the start. Corvina posts to them, finds their windows and
// starts them; the processes of the players it starts are kept (StartedPrograms).
#pragma once

#include <windows.h>

struct SiblingProgram {
    int kind;                    // MediaKind, or ID_AUX
    const WCHAR* program;        // appended to the module directory
    const WCHAR* windowClass;    // the window raised (or made topmost) after the start
    const WCHAR* waitClasses[2]; // a start waits while a window of these exists (NULL: unused)
    DWORD pauseAfterStart;       // before its window is looked for
};

// The row of a MediaKind (1000 to 1003) or ID_AUX; NULL for anything else.
const SiblingProgram* SiblingOfKind(int kind);

// The window of a class when FindWindowW finds one and IsWindow confirms it; else NULL.
HWND FindSiblingWindow(const WCHAR* windowClass);
// Posts the message with wParam and lParam 0 to the window of a class, when there is one.
void PostToClass(const WCHAR* windowClass, UINT message);
// Posts WM_CLOSE to every top-level window of the class: an instance started twice has two.
void CloseSiblingWindows(const WCHAR* windowClass);
// Posts WM_CLOSE to every top-level window of the process; FALSE when it has none (yet).
BOOL CloseWindowsOfProcess(DWORD processId);

// Starts the program file name of moduleDirectory with the command line. FALSE when the path
// would not fit a path buffer (nothing is started then: a cut path would name another file) or
// the program cannot be started. With started, the caller gets the handles of the new process.
BOOL StartSibling(const WCHAR* moduleDirectory, const WCHAR* program, const WCHAR* commandLine,
                  PROCESS_INFORMATION* started);
