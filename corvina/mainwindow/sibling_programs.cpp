/*
 * Holds the table of sibling programs, with one row per media kind and one for the auxiliary
 * input, and the window and process helpers built on it. Closing enumerates every top-level window
 * with one callback. That callback matches either a class name or a process id, whichever the
 * WindowSearch carries, and posts WM_CLOSE to each match without waiting. Starting joins the
 * module directory and the program file into one path.
 */
#include "corvina/mainwindow/sibling_programs.h"

#include "corvina/mainwindow/media_kind.h"
#include "shared/headunit_interface.h"

// Longer class names are not ours.
#define MAX_CLASS_NAME 64

// The settings program is started a little sooner after its predecessor, since it takes the whole
// screen; the players show behind Corvina's opening and are raised after a longer pause.
#define PLAYER_PAUSE_AFTER_START 200
#define SETTINGS_PAUSE_AFTER_START 100

namespace {

// Rows are found by a linear scan on kind; the auxiliary row waits on no class and has no pause.
const SiblingProgram PROGRAMS[] = {
    {MEDIA_KIND_AUDIO,
     PROGRAM_AUDIO_PLAYER,
     CLASS_AUDIO_PLAYER,
     {CLASS_AUDIO_PLAYER, NULL},
     PLAYER_PAUSE_AFTER_START},
    {MEDIA_KIND_VIDEO,
     PROGRAM_VIDEO_PLAYER,
     CLASS_VIDEO_PLAYER,
     {CLASS_VIDEO_PLAYER, CLASS_VIDEO},
     PLAYER_PAUSE_AFTER_START},
    {MEDIA_KIND_PHOTO,
     PROGRAM_PHOTO_VIEWER,
     CLASS_PHOTO_VIEWER,
     {CLASS_PHOTO_VIEWER, NULL},
     PLAYER_PAUSE_AFTER_START},
    {MEDIA_KIND_SETTINGS,
     PROGRAM_SETTINGS,
     CLASS_SETTINGS,
     {CLASS_SETTINGS, NULL},
     SETTINGS_PAUSE_AFTER_START},
    {ID_AUX, PROGRAM_AUX_INPUT, CLASS_AUX_INPUT, {NULL, NULL}, 0},
};

// What an enumeration of the windows looks for, and whether it found one.
struct WindowSearch {
    const WCHAR* windowClass; // NULL: by process
    DWORD processId;
    // Set by the callback on any match; only CloseWindowsOfProcess reads it back.
    BOOL found;
};

BOOL CALLBACK CloseIfMatching(HWND window, LPARAM lParam) {
    WindowSearch* search = (WindowSearch*)lParam;
    if (search->windowClass != NULL) {
        WCHAR name[MAX_CLASS_NAME];
        if (GetClassNameW(window, name, MAX_CLASS_NAME) == 0 ||
            _wcsicmp(name, search->windowClass) != 0) {
            // A class name that cannot be read counts as no match.
            return TRUE;
        }
    } else {
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        if (processId != search->processId) {
            return TRUE;
        }
    }
    search->found = TRUE;
    // The message is posted, not sent, so the enumeration does not wait: found means asked to
    // close, not gone.
    PostMessageW(window, WM_CLOSE, 0, 0);
    // Returning TRUE keeps the enumeration going, so every matching window is reached, not only
    // the first.
    return TRUE;
}

} // namespace

const SiblingProgram* SiblingOfKind(int kind) {
    for (const SiblingProgram& row : PROGRAMS) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return NULL;
}

HWND FindSiblingWindow(const WCHAR* windowClass) {
    HWND window = FindWindowW(windowClass, NULL);
    // IsWindow confirms that the handle still names a window before it is handed on.
    if (window == NULL || !IsWindow(window)) {
        return NULL;
    }
    return window;
}

void PostToClass(const WCHAR* windowClass, UINT message) {
    HWND window = FindSiblingWindow(windowClass);
    if (window != NULL) {
        // Only the one window FindWindowW returns gets the message; CloseSiblingWindows reaches
        // them all.
        PostMessageW(window, message, 0, 0);
    }
}

void CloseSiblingWindows(const WCHAR* windowClass) {
    WindowSearch search = {windowClass, 0, FALSE};
    EnumWindows(CloseIfMatching, (LPARAM)&search);
}

BOOL CloseWindowsOfProcess(DWORD processId) {
    WindowSearch search = {NULL, processId, FALSE};
    EnumWindows(CloseIfMatching, (LPARAM)&search);
    return search.found;
}

BOOL StartSibling(const WCHAR* moduleDirectory, const WCHAR* program, const WCHAR* commandLine,
                  PROCESS_INFORMATION* started) {
    // Both parts plus the terminator must fit in MAX_PATH. For example, a 200-unit directory and a
    // 60-unit program make 260, which is more than 259, so nothing starts.
    if (wcslen(moduleDirectory) + wcslen(program) > MAX_PATH - 1) {
        return FALSE;
    }
    WCHAR path[MAX_PATH];
    wsprintfW(path, TEXT("%s%s"), moduleDirectory, program);
    // CreateProcessW takes a writable command line.
    WCHAR line[MAX_PATH];
    // A longer command line is cut to 259 units, and the copy always ends with a terminator.
    wcsncpy(line, commandLine, MAX_PATH - 1);
    line[MAX_PATH - 1] = 0;
    return CreateProcessW(path, line, NULL, NULL, FALSE, 0, NULL, NULL, NULL, started);
}
