#include "corvina/mainwindow/main_window.h"
#include "corvina/mainwindow/sibling_programs.h"
#include "shared/headunit_interface.h"

namespace {

// Room for "Y " and any int: the reported arguments are not bounded by the head unit's protocol.
#define COMMAND_LINE_CAPACITY 16

BOOL AnyWindowOf(const SiblingProgram& program) {
    for (const WCHAR* windowClass : program.waitClasses) {
        if (windowClass != NULL && FindSiblingWindow(windowClass) != NULL) {
            return TRUE;
        }
    }
    return FALSE;
}

} // namespace

void MainWindow::StartLaunchWorker(int kind) {
    launchKind = kind;
    launchThread = CreateThread(NULL, 0, LaunchWorker, this, 0, NULL);
    if (launchThread == NULL) {
        launchThread = INVALID_HANDLE_VALUE;
        return;
    }
    SetThreadPriority(launchThread, THREAD_PRIORITY_NORMAL);
}

void MainWindow::StopLaunchWorker() {
    if (launchThread == INVALID_HANDLE_VALUE) {
        return;
    }
    // The platform ends a worker at its next pause or wait, and one in the middle of starting its
    // program finishes that step first: once the worker has ended, it can no longer start its
    // program, and only then may a new worker begin. Its steps between pauses are short, so the
    // wait is too.
    TerminateThread(launchThread, 0);
    WaitForSingleObject(launchThread, INFINITE);
    CloseHandle(launchThread);
    launchThread = INVALID_HANDLE_VALUE;
}

DWORD WINAPI MainWindow::LaunchWorker(LPVOID mainWindow) {
    MainWindow* window = (MainWindow*)mainWindow;
    const SiblingProgram* program = NULL;
    for (;;) {
        const int kind = window->launchKind;
        if (kind < MEDIA_KIND_AUDIO || kind > MEDIA_KIND_SETTINGS) {
            return 1;
        }
        program = SiblingOfKind(kind);
        // A program this kind's launch started a moment ago may not show its window yet: it
        // counts as running, so that a second choice of the kind never starts it twice.
        if (!AnyWindowOf(*program) && !window->startedPrograms.IsRunning(kind)) {
            break;
        }
        Sleep(LAUNCH_POLL_PERIOD);
    }

    WCHAR commandLine[COMMAND_LINE_CAPACITY];
    switch (program->kind) {
    case MEDIA_KIND_AUDIO:
        wcscpy(commandLine, CMDLINE_AUDIO_PLAYER);
        break;
    case MEDIA_KIND_SETTINGS:
        wsprintfW(commandLine,
                  window->usbPresent ? CMDLINE_SETTINGS_DISK_FORMAT
                                     : CMDLINE_SETTINGS_NO_DISK_FORMAT,
                  window->settingsArgument);
        break;
    default: // video player and photo viewer
        wsprintfW(commandLine, CMDLINE_VIEWER_FORMAT, window->viewerArgument);
        break;
    }
    PROCESS_INFORMATION startedProcess;
    if (!StartSibling(window->moduleDirectory, program->program, commandLine, &startedProcess)) {
        return 1;
    }
    window->startedPrograms.Record(program->kind, startedProcess);

    // The window is looked for after the pause, as the sibling programs expect. A program that is
    // slower to show it would otherwise stay behind Corvina's topmost window (the settings program
    // above all, which only comes to the front through this step), so the worker looks again after
    // each further pause, for a bounded time.
    HWND started = NULL;
    for (DWORD waited = 0; started == NULL && waited < LAUNCH_WINDOW_PATIENCE;
         waited += program->pauseAfterStart) {
        Sleep(program->pauseAfterStart);
        started = FindSiblingWindow(program->windowClass);
    }
    if (started == NULL) {
        return 1;
    }
    if (program->kind == MEDIA_KIND_SETTINGS) {
        // The settings program takes the whole screen, above Corvina.
        SetWindowPos(started, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
        ShowWindow(window->hwnd, SW_HIDE);
    } else {
        SetWindowPos(started, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    }
    return 1;
}
